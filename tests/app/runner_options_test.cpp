// The command line's picture and statistics options.
#include <gtest/gtest.h>

#include "app/runner.h"

namespace app {
namespace {

TEST(RunnerOptions, QualityTakesOneOfThreeNamesAndStatsStandsAlone) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string quality;
        bool stats;
    };
    // The quality flag may come before or after other flags. The last three rows must fail: a name
    // outside the set, a flag with no value after it, and a valid name in the wrong case.
    const Case cases[] = {
        {{"--quality", "low"}, true, "low", false},
        {{"--stats", "--quality", "high"}, true, "high", true},
        {{"--quality", "medium", "--headless"}, true, "medium", false},
        {{"--quality", "ultra"}, false, "", false},
        {{"--quality"}, false, "", false},
        {{"--quality", "HIGH"}, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        const auto options = ParseCommandLine(c.args, error);
        ASSERT_EQ(options.has_value(), c.ok) << error;
        if (!options) {
            // A refusal leaves no options to compare, so the row ends here once the message is
            // seen to name the flag.
            EXPECT_NE(error.find("--quality"), std::string::npos);
            continue;
        }
        EXPECT_EQ(options->quality, c.quality);
        EXPECT_EQ(options->stats, c.stats);
    }
}

}  // namespace
}  // namespace app
