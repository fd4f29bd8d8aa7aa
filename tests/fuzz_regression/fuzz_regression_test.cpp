#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/log.h"
#include "fuzz/entries/fuzz_entries.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// The inputs under tests/data/fuzz/<reader>/ once crashed a reader, leaked, hung or broke one
// of its promises (the entry points check those and abort when one fails). Replayed through
// the fuzz targets' own entry points, each must now be read through to its safe default; the
// readers that promise one line for a bad file give no more than one.
struct Reader {
    const char* folder;
    void (*entry)(fuzzing::Bytes);
    bool oneLine;
};

const Reader kReaders[] = {
    {"scene", fuzzing::ReadScene, false},
    {"project_settings", fuzzing::ReadProjectSettings, false},
    {"data_asset", fuzzing::ReadDataAsset, false},
    {"animation", fuzzing::ReadAnimation, false},
    {"store", fuzzing::OpenStore, true},
    {"stored_texts", fuzzing::ReadStoredTexts, false},
    {"model", fuzzing::ReadModel, true},
    {"sound", fuzzing::ReadSound, true},
    {"font", fuzzing::ReadFont, true},
};

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.folder; }

class FuzzRegression : public testing::TestWithParam<Reader> {};

TEST_P(FuzzRegression, FoundInputsAreReadToASafeDefault) {
    const fs::path folder = fs::path(VV_SOURCE_DIR) / "tests" / "data" / "fuzz" / GetParam().folder;
    std::vector<fs::path> cases;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) cases.push_back(entry.path());
    if (cases.empty()) GTEST_SKIP() << "no found inputs for this reader";
    std::sort(cases.begin(), cases.end());
    for (const fs::path& file : cases) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        engine::LogCapture log;
        GetParam().entry(bytes);
        if (GetParam().oneLine) {
            EXPECT_LE(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzRegression, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<Reader>& info) { return std::string(info.param.folder); });

}  // namespace
