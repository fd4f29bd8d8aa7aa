/*
 * Harvests a crab's three parts and checks how often the crab announces that all are depleted and
 * that all have grown back. The crab's two events are wired to a probe whose lines land in a
 * journal, and Said counts the matching lines there.
 */
#include "game/creatures/crab_behaviour.h"

#include <gtest/gtest.h>

#include <string>

#include "game/resources/resource_object.h"
#include "tests/game/resources/resource_fixture.h"

namespace {

class CrabTest : public testsupport::ResourceWorld {
protected:
    void LoadCrab() {
        std::string parts, refs;
        for (int i = 0; i < 3; ++i) {
            const std::string id = "part" + std::to_string(i);
            // The parts sit side by side at x = -0.4, 0 and 0.4.
            parts += std::string(i ? "," : "") + R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "parent": "crab",
                "position": [)" + std::to_string(i * 0.4f - 0.4f) + R"(, 0.6, 0], "components": [
                  { "type": "SphereCollider", "radius": 0.2 },
                  { "type": "ResourceObject", "resourceElement": { "resource": "@data/grass.json", "amount": 2 },
                    "rechargeTime": 1, "resourceCollider": "#)" + id + R"(:SphereCollider",
                    "resoureceUIESpawnPoint": "#)" + id + R"(" } ] })";
            refs += std::string(i ? "," : "") + "\"#" + id + ":ResourceObject\"";
        }
        Scene(R"({ "id": "crab", "name": "Crab", "components": [ { "type": "CrabBehaviour", "resources": [)" + refs +
              R"(], "OnDeplet": [ { "target": "#tally:Probe", "method": "Say", "arg": "depleted" } ],
                   "OnRestock": [ { "target": "#tally:Probe", "method": "Say", "arg": "restocked" } ] } ] },
              { "id": "tally", "name": "Tally", "components": [ { "type": "Probe", "label": "crab", "logUpdates": false } ] },)" +
              parts);
        testsupport::TakeJournal();
    }
    void Harvest(int i) {
        auto* part = Get<game::ResourceObject>("part" + std::to_string(i));
        part->SetInHarvestRange(true, 1);
        while (!part->IsDepleted()) part->Gather();
        part->SetInHarvestRange(false, 1);
    }
    // Compares whole lines. The counts add up over the rounds, which is why the test expects round
    // - 1 before an announcement and round after it.
    int Said(const std::string& what) {
        int n = 0;
        for (const auto& line : testsupport::Journal()) n += line == "crab says " + what;
        return n;
    }
};

TEST_F(CrabTest, TellsWhenAsManyPartsAsItCarriesAreHarvestedAndHaveGrownBack) {
    LoadCrab();
    // The second round shows that the crab counts afresh once it has restocked.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Harvest(0);
        Harvest(2);
        EXPECT_EQ(Said("depleted"), round - 1);
        Harvest(1);
        EXPECT_EQ(Said("depleted"), round) << "on the third depletion";
        // Half the recharge time of 1 second, so no part is back yet. The next step brings the
        // total to 1.5.
        Step(0.5f);
        EXPECT_EQ(Said("restocked"), round - 1);
        Step(1);
        EXPECT_EQ(Said("restocked"), round) << "once all three have grown back";
    }
    auto* crab = Get<game::CrabBehaviour>("Crab");
    EXPECT_EQ(crab->curDepletedResourcesCount, 0);
    EXPECT_EQ(crab->curRestockedResourcesCount, 0);
}

}  // namespace
