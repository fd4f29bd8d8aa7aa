/*
 * Checks stairs that stay flat until they are paid for and then grow step by step. Load builds a
 * staircase of three steps as the only entry of a consumers manager, with flags passed in as extra
 * fields, and the tests read the height of the steps and which child objects are active. Payment
 * is skipped by forcing completion, so what is tested is the start states, the timing of the
 * growth and the saved amount. The last test repeats the locked state with the project's real
 * template.
 */
#include "game/construction/stairs_unlocker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/inventory/resource_element_ui.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Store;
using engine::vec3;

// The manager keys consumers by list position, and the stairs are the first and only entry in
// Load.
const std::string kKey = SaveKeys::ResourceConsumerPrefix + "0";

class StairsTest : public testsupport::WorldTest {
protected:
    // Needed before Load, because both the inventory and the price of the stairs refer to this
    // asset.
    StairsTest() { WriteAsset("data/stone.json", R"({ "type": "Resource", "id": "Stone" })"); }

    // Three steps growing from (1, 0, 1) over 0.5 s each, with 0.1 s between them.
    StairsUnlocker& Load(const std::string& extra = "") {
        LoadSceneText(R"({ "objects": [
          { "name": "Bag", "components": [ { "type": "Inventory", "resources": [ { "resource": "@data/stone.json", "amount": 0 } ] } ] },
          { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager", "ResourceConsumers": [ "#stairs:StairsUnlocker" ] } ] },
          { "id": "stairs", "name": "Stairs", "components": [ { "type": "StairsUnlocker",
              "requiredResources": [ { "resource": "@data/stone.json", "amount": 8 } ],
              "requiredResourcesUI": [ "#stairs/Canvas/Row:ResourceElementUI" ],
              "consumptionTrigger": "#stairs/Consume:CustomTrigger", "panelTrigger": "#stairs/Panel:CustomTrigger",
              "requirementsCanvas": "#stairs/Canvas", "objectsToDisableOnDiscover": [ "#stairs/Barrier" ],
              "stairs": [ "#stairs/Step0", "#stairs/Step1", "#stairs/Step2" ], "startScale": [1, 0, 1],
              "stepAnimationDuration": 0.5, "durationBetweenEachStep": 0.1, "unlockMotionType": "Linear" )" +
                      extra + R"( } ],
            "children": [
              { "name": "Step0" }, { "name": "Step1" }, { "name": "Step2" }, { "name": "Barrier" },
              { "name": "Consume", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
              { "name": "Panel", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
              { "name": "Canvas", "children": [ { "name": "Row", "components": [ { "type": "RectTransform" },
                  { "type": "ResourceElementUI", "requiredAmountText": "#stairs/Canvas/Row/Text:UIText" } ],
                  "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] } ] } ] } ] })");
        return *Find("Stairs")->GetComponent<StairsUnlocker>();
    }
    // Growth shows in y alone: startScale is 1 in x and z and 0 in y, so 0 means flat and 1 means
    // fully built.
    float StepHeight(int i) { return Find("Stairs")->FindChild("Step" + std::to_string(i))->transform.LocalScale().y; }
    bool Shown(const char* child) { return Find("Stairs")->FindChild(child)->ActiveSelf(); }
};

TEST_F(StairsTest, LockedStairsWaitFlatAndArePayableOnlyWhenUnlockedAtStart) {
    // The steps are flat and the barrier stands in both cases. The flag decides only whether the
    // triggers and the canvas are there to take a payment.
    for (bool payable : {false, true}) {
        SCOPED_TRACE(payable ? "unlockedAtStart" : "locked");
        StairsUnlocker& s = Load(payable ? R"(, "unlockedAtStart": true)" : "");
        EXPECT_TRUE(s.IsLocked());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(StepHeight(i), 0.0f);
        EXPECT_EQ(Shown("Consume"), payable);
        EXPECT_EQ(Shown("Panel"), payable);
        EXPECT_EQ(Shown("Canvas"), payable);
        EXPECT_TRUE(Shown("Barrier"));
    }
}

TEST_F(StairsTest, DiscoveredAtStartShowsThemBuiltAndLeavesTheirProgressAlone) {
    // Three of the 8 stone needed, so the stairs can be open while their payment is still
    // incomplete.
    Store::SetString(kKey, "3");
    StairsUnlocker& s = Load(R"(, "discoveredAtStart": true)");
    EXPECT_FALSE(s.IsLocked());
    EXPECT_FALSE(s.IsFullyConsumed());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StepHeight(i), 1.0f);
    EXPECT_FALSE(Shown("Consume"));
    EXPECT_FALSE(Shown("Canvas"));
    EXPECT_FALSE(Shown("Barrier"));
    // Leaves time for a delayed save, which must not replace the stored 3 with a full or an empty
    // amount.
    Step(0.5f);
    EXPECT_EQ(Store::GetString(kKey), "3");
}

TEST_F(StairsTest, CompletedStairsGrowOneStepAfterAnother) {
    StairsUnlocker& s = Load(R"(, "unlockedAtStart": true)");
    // Fills the amount without taking anything from the bag, which holds no stone. The full 8 is
    // in the store before a single frame passes.
    s.ForceCompleteConsumption();
    EXPECT_FALSE(s.IsLocked());
    EXPECT_FALSE(Shown("Consume"));
    EXPECT_FALSE(Shown("Canvas"));
    EXPECT_FALSE(Shown("Barrier"));
    EXPECT_EQ(Store::GetString(kKey), "8") << "complete on the next load";

    // Step 0 grows from 0 to 0.5 s, step 1 from 0.6 to 1.1 s and step 2 from 1.2 to 1.7 s. The
    // checks fall at about 0.25, 0.55, 0.85 and 1.85 s: half way up step 0, in the first pause,
    // half way up step 1 and after the end.
    Step(0.25f);
    EXPECT_NEAR(StepHeight(0), 0.5f, 0.05f);
    EXPECT_EQ(StepHeight(1), 0.0f);
    Step(0.3f);  // step 0 done, in the pause
    EXPECT_EQ(StepHeight(0), 1.0f);
    EXPECT_EQ(StepHeight(1), 0.0f);
    Step(0.3f);  // step 1 a bit past its half way
    // The bounds are wide because frame lengths shift the exact height, which is near 0.5 with
    // linear motion.
    EXPECT_GT(StepHeight(1), 0.3f);
    EXPECT_LT(StepHeight(1), 1.0f);
    EXPECT_EQ(StepHeight(2), 0.0f);
    Step(1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StepHeight(i), 1.0f);
    EXPECT_FALSE(s.IsGrowing());
}

TEST_F(StairsTest, TemplateStepsWaitFlatUntilPaidFor) {
    // Switches to the project's own assets before the template and its settings are looked up.
    engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();  // the layer names
    SpawnText(R"({ "objects": [
      { "name": "Bag", "components": [ { "type": "Inventory", "resources": [ { "resource": "@data/resources/stone.json", "amount": 0 } ] } ] },
      { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager", "ResourceConsumers": [ "#up:StairsUnlocker" ] } ] },
      { "id": "up", "template": "Stairs", "components": [ { "type": "StairsUnlocker", "unlockedAtStart": true,
          "requiredResources": [ { "resource": "@data/resources/stone.json", "amount": 6 } ] } ] } ] })");
    // A reference that fails to resolve would be logged, so any line at all counts as a failure
    // here.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    StairsUnlocker& s = *Find("Stairs")->GetComponent<StairsUnlocker>();
    // Fatal, because an empty list would let the loop below pass without checking a step.
    ASSERT_GE(s.stairs.size(), 3u);
    for (const auto& step : s.stairs) {
        ASSERT_TRUE(step);
        // Compared with the component's own startScale and not with fixed numbers, so the template
        // may choose another flat scale.
        EXPECT_EQ(step->transform.LocalScale(), s.startScale);
    }
    EXPECT_TRUE(s.consumptionTrigger->sceneObject.ActiveSelf());
    // Delivered over needed: nothing is stored for these stairs, and the level asks for 6.
    EXPECT_EQ(s.requiredResourcesUI[0]->requiredAmountText->Text(), "0/6");
    EXPECT_NE(s.stepSFX, nullptr);
}

}  // namespace
}  // namespace game
