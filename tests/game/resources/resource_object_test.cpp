/*
 * Checks a single resource object without a nozzle: SetInHarvestRange and Gather are called
 * directly, playing the harvester's part. Tuft loads a fresh scene with one object and hooks the
 * fixture's recorders to its events, GatherAll empties it and returns the portions, and the tests
 * compare those with the stock, the inventory and the pop-ups. Waiting is done with Step, in pairs
 * that stop just before and just after the expected moment. References from an earlier Tuft call
 * belong to the earlier scene and are not used after the next call.
 */
#include "game/resources/resource_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

// Records harvest and restock events in fields that outlive a scene. Tuft resets totalSeen but not
// harvests or restocks, so a test that calls it more than once clears those itself where it reads
// them.
class ResourceObjectTest : public testsupport::ResourceWorld {
protected:
    // A grass object "Tuft" with a collider, the given extra ResourceObject fields, and a
    // pop-up point above it.
    ResourceObject& Tuft(int stock, const std::string& fields = "") {
        // With the object at x = 3 and Top 2 m above it, pop-ups are expected at (3, 2, 0), which
        // differs from both the object's position and the origin.
        Scene(R"({ "name": "Tuft", "id": "tuft", "position": [3, 0, 0], "components": [
                { "type": "BoxCollider" },
                { "type": "ResourceObject", "resourceElement": { "resource": "@data/grass.json", "amount": )" +
              std::to_string(stock) + R"( }, "resourceCollider": "#tuft:BoxCollider",
                  "resoureceUIESpawnPoint": "#tuft/Top" )" + fields + R"( } ],
              "children": [ { "name": "Top", "position": [0, 2, 0] } ] })");
        ResourceObject& r = *Get<ResourceObject>("Tuft");
        totalSeen = -1;
        // The first event sets the total and each later one has to repeat it; -1 stands for "none
        // seen yet".
        r.OnResourceHarvest.AddListener([this](int remaining, int total) {
            harvests.push_back(remaining);
            EXPECT_EQ(total, totalSeen < 0 ? total : totalSeen);
            totalSeen = total;
        });
        r.OnResourceRestocked.AddListener([this](ResourceObject*) { ++restocks; });
        return r;
    }
    // Portions taken by gathering until depleted (at most 20 tries).
    std::vector<int> GatherAll(ResourceObject& r) {
        // Portions are measured as the drop in stock, so a beat that takes nothing shows up as 0.
        // The cap of 20 tries ends the loop when an object never depletes, for example when each
        // portion is 0.
        std::vector<int> portions;
        for (int i = 0; i < 20 && !r.IsDepleted(); ++i) {
            const int before = r.GetCurAmount();
            r.Gather();
            portions.push_back(before - r.GetCurAmount());
        }
        return portions;
    }
    std::vector<int> harvests;
    int totalSeen = -1;
    int restocks = 0;
};

// Without custom amounts a portion is vacuum level - required level + 1, cut to the stock: level 3
// against 1 gives 3, so 7 units go as 3, 3, 1. Custom amounts replace that formula: 20 units with
// [1, 2, 5] go as 1, 2, 5, 5, 5, which leaves 2 for the last.
TEST_F(ResourceObjectTest, PortionFollowsVacuumLevelOrTheCustomAmounts) {
    struct Case {
        int required, vacuum, stock;
        const char* custom;
        std::vector<int> portions;
    };
    const Case cases[] = {
        {1, 3, 7, "[]", {3, 3, 1}},          // one unit at the required level, one more per level above
        {0, 0, 2, "[]", {1, 1}},
        {1, 1, 2, "[]", {1, 1}},
        {0, 1, 20, "[1, 2, 5]", {1, 2, 5, 5, 5, 2}},  // the last entry repeats, cut to what is left
        {0, 1, 4, "[-3, 2]", {0, 2, 2}},     // a negative entry takes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "required " << c.required << " vacuum " << c.vacuum << " custom " << c.custom);
        // Auto recharge is off so that the object stays depleted for the checks after the loop.
        ResourceObject& r = Tuft(c.stock, std::string(R"(, "autoRecharge": false, "requiredHarvesterLevel": )") +
                                              std::to_string(c.required) + R"(, "customGatherAmount": )" + c.custom);
        r.SetInHarvestRange(true, c.vacuum);
        EXPECT_EQ(GatherAll(r), c.portions);
        EXPECT_TRUE(r.IsDepleted());
        EXPECT_EQ(Inv().GetResourceAmount(Grass()), c.stock);
        EXPECT_EQ(harvests.back(), 0);
        EXPECT_EQ(totalSeen, c.stock);
        EXPECT_FALSE(Find("Tuft")->GetComponent<engine::Collider>()->IsEnabled()) << "collider off while depleted";
        // The second character of the custom list is '-' just in the negative case, whose first
        // beat takes nothing and so shows no pop-up: three beats, two pop-ups.
        EXPECT_EQ(Created(PopUps()), static_cast<int>(c.portions.size()) - (c.custom[1] == '-' ? 1 : 0))
            << "one pop-up per portion that took something";
        // The recorder keeps adding across scenes, so without this the next case would read old
        // entries.
        harvests.clear();
        totalSeen = -1;
    }
}

// Two beats take 1 and 2 units and the refill brings the stock back to 20. A drop to 19 shows the
// list began again at 1; carrying on would have taken 5 and left 15. The refill also reports a
// restock although the object wasn't depleted.
TEST_F(ResourceObjectTest, RestockStartsTheCustomAmountsAgain) {
    ResourceObject& r = Tuft(20, R"(, "autoRecharge": false, "customGatherAmount": [1, 2, 5])");
    r.SetInHarvestRange(true, 1);
    r.Gather();
    r.Gather();
    r.RefillResource();
    EXPECT_EQ(restocks, 1);
    EXPECT_EQ(r.GetCurAmount(), 20);
    r.Gather();
    EXPECT_EQ(r.GetCurAmount(), 19);
}

// Level 1 against a required 2 takes nothing: stock, inventory and harvest events stay untouched,
// while each beat still shows a pop-up.
TEST_F(ResourceObjectTest, TooWeakVacuumOnlyShowsTheLevelAlert) {
    ResourceObject& r = Tuft(6, R"(, "requiredHarvesterLevel": 2)");
    r.SetInHarvestRange(true, 1);
    for (int beat = 0; beat < 3; ++beat) r.Gather();
    EXPECT_EQ(r.GetCurAmount(), 6);
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 0);
    EXPECT_TRUE(harvests.empty());
    ASSERT_EQ(Created(PopUps()), 3) << "an alert on every beat";
    // The alerts appear at the pop-up point.
    for (const auto& child : PopUps().Holder()->Children())
        EXPECT_EQ(child->transform.Position(), engine::vec3(3, 2, 0));

    // The dinosaur's horn takes everything, whatever the vacuum level.
    ResourceObject& strong = Tuft(5, R"(, "requiredHarvesterLevel": 5)");
    strong.SetInHarvestRange(true, 1);
    strong.GatherResourceOneGo();
    EXPECT_TRUE(strong.IsDepleted());
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 5);
    strong.GatherResourceOneGo();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 5) << "nothing more from a depleted object";
}

// The level would also be too low here, so the lack of an alert shows that the vacuum switch is
// looked at before the level.
TEST_F(ResourceObjectTest, VacuumOffObjectsIgnoreTheBeat) {
    ResourceObject& r = Tuft(6, R"(, "vacuumGather": false, "requiredHarvesterLevel": 3)");
    r.SetInHarvestRange(true, 1);
    r.Gather();
    EXPECT_EQ(r.GetCurAmount(), 6);
    EXPECT_EQ(Created(PopUps()), 0) << "not even the alert";
}

// Four separate scenes, each with its own way of ending or disturbing the wait. Where the wait is
// 3 s, 2.9 s and 3.1 s lie on either side of it.
TEST_F(ResourceObjectTest, RestocksAfterTheRechargeTimeCountedFromTheLastActivation) {
    {
        SCOPED_TRACE("undisturbed");
        ResourceObject& r = Tuft(1, R"(, "rechargeTime": 3)");
        r.SetInHarvestRange(true, 1);
        r.Gather();
        ASSERT_TRUE(r.IsDepleted());
        EXPECT_TRUE(r.IsRefilling());
        Step(2.9f);
        EXPECT_EQ(restocks, 0);
        Step(0.2f);
        EXPECT_EQ(restocks, 1);
        EXPECT_FALSE(r.IsDepleted());
        EXPECT_FALSE(r.IsRefilling());
        EXPECT_EQ(r.GetCurAmount(), 1);
        EXPECT_TRUE(Find("Tuft")->GetComponent<engine::Collider>()->IsEnabled());
    }
    {
        SCOPED_TRACE("deactivated 2 s into the wait");
        restocks = 0;
        ResourceObject& r = Tuft(1, R"(, "rechargeTime": 3)");
        SceneObject& obj = r.sceneObject;
        r.SetInHarvestRange(true, 1);
        r.Gather();
        Step(2.0f);
        obj.SetActive(false);
        Step(2.0f);
        obj.SetActive(true);
        Step(2.9f);
        // By now 6.9 s have passed since the depletion, so a wait that ran on or merely paused
        // would have ended. The check reads the object's state, not restocks, because deactivation
        // has dropped the fixture's restock listener.
        EXPECT_TRUE(r.IsDepleted()) << "the wait starts over on activation";
        Step(0.2f);
        EXPECT_FALSE(r.IsDepleted());
    }
    {
        SCOPED_TRACE("refilled from outside during the wait");
        restocks = 0;
        ResourceObject& r = Tuft(3, R"(, "rechargeTime": 3)");
        // Level 2 against the default required level of 0 takes 3 units, so one beat empties the
        // stock.
        r.SetInHarvestRange(true, 2);
        r.Gather();
        Step(1.0f);
        r.RefillResource();
        // Level 0 makes the next portion a single unit, which leaves 2 of 3. If the first wait
        // still fired at 3 s, the stock would be back at 3 by the check at 3.5 s.
        r.SetInHarvestRange(true, 0);
        r.Gather();
        Step(2.5f);
        EXPECT_EQ(restocks, 1) << "the pending wait must not restock it a second time";
        EXPECT_EQ(r.GetCurAmount(), 2);
    }
    {
        SCOPED_TRACE("no auto recharge");
        restocks = 0;
        ResourceObject& r = Tuft(1, R"(, "autoRecharge": false)");
        r.SetInHarvestRange(true, 1);
        r.Gather();
        Step(5.0f);
        EXPECT_TRUE(r.IsDepleted());
        EXPECT_EQ(restocks, 0);
    }
}

// An object with its own delay gathers every 0.5 s by itself while in range. One test follows it
// through leaving the range, a weak vacuum, depletion and restock, so each part starts from the
// stock the one before it left.
TEST_F(ResourceObjectTest, OwnBeatGathersWhileInRangeAndTheHarvesterBeatOnlyAlerts) {
    ResourceObject& r = Tuft(10, R"(, "useCustomGatherDelay": true, "customGatherDelay": 0.5, "rechargeTime": 1,
                                   "requiredHarvesterLevel": 1)");
    r.SetInHarvestRange(true, 1);
    r.Gather();
    EXPECT_EQ(r.GetCurAmount(), 10) << "the harvester's beat never gathers it";
    Step(0.45f);
    EXPECT_EQ(r.GetCurAmount(), 10);
    Step(0.1f);
    EXPECT_EQ(r.GetCurAmount(), 9);
    // The beats at 1.0 s and 1.5 s fall in this stretch, which takes the stock from 9 to 7.
    Step(1.0f);
    EXPECT_EQ(r.GetCurAmount(), 7);
    r.SetInHarvestRange(false, 1);
    Step(2.0f);
    EXPECT_EQ(r.GetCurAmount(), 7) << "leaving the range stops the own beat";

    // Too weak: both beats show the alert and take nothing.
    r.SetInHarvestRange(true, 0);
    int popUps = Created(PopUps());
    r.Gather();
    EXPECT_EQ(Created(PopUps()) - popUps, 1);
    // The own beat fires at 0.5 s and 1.0 s, and its two alerts join the one from Gather to make
    // 3.
    Step(1.05f);
    EXPECT_EQ(r.GetCurAmount(), 7);
    EXPECT_EQ(Created(PopUps()) - popUps, 3);
    r.SetInHarvestRange(false, 0);

    // Depleting ends the own beat; a restock while in range starts it again.
    r.customGatherAmount = {7, 1};
    r.SetInHarvestRange(true, 1);
    Step(0.55f);
    ASSERT_TRUE(r.IsDepleted());
    popUps = Created(PopUps());
    Step(0.9f);
    EXPECT_EQ(Created(PopUps()), popUps) << "no beat while depleted";
    Step(0.2f);  // restocked 1 s after the depletion
    ASSERT_FALSE(r.IsDepleted());
    EXPECT_EQ(r.GetCurAmount(), 10);
    Step(0.5f);
    EXPECT_EQ(r.GetCurAmount(), 3) << "the custom amounts start again";
}

// The disabled event has to be sent before the listeners are dropped, or the one added here would
// never count. After that, outside listeners are gone for good and have to be added again once the
// object is active.
TEST_F(ResourceObjectTest, DisablingDropsRunTimeListenersAndReportsItself) {
    ResourceObject& r = Tuft(3);
    int disabled = 0;
    r.OnResourceDisabled.AddListener([&](ResourceObject* o) { disabled += o == &r; });
    r.SetInHarvestRange(true, 1);
    r.sceneObject.SetActive(false);
    EXPECT_EQ(disabled, 1);
    EXPECT_FALSE(r.IsInHarvestRange());
    r.sceneObject.SetActive(true);
    r.RefillResource();
    EXPECT_EQ(restocks, 0) << "the test's restock listener was dropped with the disable";
    // Its own depletion handling is back after the enable.
    EXPECT_EQ(r.OnResourceDepleted.ListenerCount(), 1u);
}

}  // namespace
}  // namespace game
