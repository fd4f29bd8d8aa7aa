/*
 * Exercises the life of an Area: locked, open for delivery, then discovered, with each discovery
 * opening the next area in a chain. Levels are built as JSON text with areas A, B and C, and saved
 * amounts are put in the Store before loading because the areas rebuild their state from it at
 * level start. Tests then complete an area by force or by real delivery, step time and read the
 * result through Look(). Further tests cover a process killed after completion and the real Area
 * template from the project's assets.
 */
#include "game/construction/area.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_element_ui.h"
#include "tests/support/killed_child.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Store;
using engine::vec3;

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at every position and
// the loop would never end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// An area requiring 5 grass, with its ground, volumes, canvas and one row; `extra` adds fields.
std::string AreaJson(const std::string& id, const std::string& extra = "") {
    // Every $ becomes the id, so "#$/Ground" turns into "#B/Ground" for area B and the areas in
    // one level do not refer to each other's children. The extra text is inserted before the
    // replacement, so a $ in it is substituted too, and it must begin with a comma because it
    // follows the last field.
    return Replace(R"({ "id": "$", "name": "$", "components": [ { "type": "Area",
        "requiredResources": [ { "resource": "@data/grass.json", "amount": 5 } ],
        "consumptionTrigger": "#$/Consume:CustomTrigger", "panelTrigger": "#$/Panel:CustomTrigger",
        "requiredResourcesUI": [ "#$/Canvas/Row:ResourceElementUI" ],
        "groundHolder": "#$/Ground", "requirementsCanvas": "#$/Canvas",
        "minConsumptionRate": 0.02, "maxConsumeRate": 0.02 )" + extra + R"( } ],
      "children": [
        { "name": "Ground" },
        { "name": "Consume", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
        { "name": "Panel", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
        { "name": "Canvas", "children": [ { "name": "Row", "components": [ { "type": "RectTransform" },
            { "type": "ResourceElementUI", "requiredAmountText": "#$/Canvas/Row/Text:UIText" } ],
            "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] } ] },
        { "name": "Rock" } ] })",
                   "$", id);
}

// A level: the inventory, the consumers' registry and the areas A -> B -> C.
std::string ChainLevel(const std::string& extraA = "", const std::string& extraB = "",
                       const std::string& extraC = "") {
    // The order in ResourceConsumers gives the save index: A is 0, B is 1 and C is 2. The bag's 20
    // grass covers all three areas at 5 each. Only B lists its Rock among the objects to disable
    // on discovery.
    return R"({ "objects": [
      { "name": "Bag", "components": [ { "type": "Inventory",
          "resources": [ { "resource": "@data/grass.json", "amount": 20 } ] } ] },
      { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager",
          "ResourceConsumers": [ "#A:Area", "#B:Area", "#C:Area" ] } ] },
      )" + AreaJson("A", R"(, "nextAreasToUnlock": [ "#B:Area" ])" + extraA) + ",\n" +
           AreaJson("B", R"(, "nextAreasToUnlock": [ "#C:Area" ], "objectsToDisableOnDiscover": [ "#B/Rock" ])" + extraB) +
           ",\n" + AreaJson("C", extraC) + " ] }";
}

class AreaTest : public testsupport::WorldTest {
protected:
    AreaTest() { WriteAsset("data/grass.json", R"({ "type": "Resource", "id": "Grass" })"); }

    Area& Get(const std::string& name) { return *Find(name)->GetComponent<Area>(); }
    // Reads the child's own active flag, so a hidden parent does not count. The child must exist,
    // since the lookup result is used unchecked.
    static bool Shown(const Area& a, const char* child) {
        return a.sceneObject.FindChild(child)->ActiveSelf();
    }
    // "locked", "open" (for delivery, ground hidden) or "discovered", or what is wrong.
    static std::string Look(const Area& a) {
        const bool ground = Shown(a, "Ground");
        // The two flags are not opposites: if only some of the three parts are active both are
        // false, and the area is reported as partly shown.
        const bool point = Shown(a, "Consume") && Shown(a, "Panel") && Shown(a, "Canvas");
        const bool noPoint = !Shown(a, "Consume") && !Shown(a, "Panel") && !Shown(a, "Canvas");
        // Visible state and logical state must agree. An area that looks locked but does not
        // report IsLocked() falls through to the "mixed" text, which then shows up in the failure
        // message.
        if (!ground && noPoint && a.IsLocked()) return "locked";
        if (!ground && point && !a.IsLocked()) return "open";
        if (ground && noPoint && a.IsDiscovered()) return "discovered";
        return std::string("mixed: ground ") + (ground ? "shown" : "hidden") + ", point " +
               (point ? "shown" : noPoint ? "hidden" : "partly shown");
    }
    // Takes the area's position in the manager's list, so Key(1) is "RESOURCE_CONSUMER_1" and
    // belongs to B.
    static std::string Key(int i) { return SaveKeys::ResourceConsumerPrefix + std::to_string(i); }
};

TEST_F(AreaTest, LevelStartRebuildsTheChainFromTheCompleteArea) {
    // A needs 5 grass, so a stored "5" makes it complete as the level loads. B opens because A is
    // complete, and C stays locked because B is not.
    Store::SetString(Key(0), "5");
    LoadSceneText(ChainLevel());
    Area& a = Get("A");
    EXPECT_EQ(Look(a), "discovered");
    EXPECT_EQ(a.groundHolder->transform.LocalScale(), vec3(1)) << "shown at once at full size";
    EXPECT_EQ(Look(Get("B")), "open");
    EXPECT_EQ(Look(Get("C")), "locked");
    EXPECT_TRUE(Shown(Get("B"), "Rock")) << "only a discovery hides its objects";
}

TEST_F(AreaTest, StartFlagsOpenOrLockAnAreaAndItsFollowers) {
    struct Case {
        const char* flagsB;
        const char* b;
        const char* c;
    };
    // Nothing is saved here, so A is incomplete and B's own flag decides its state. C stays locked
    // in both cases: an open B still has to be completed before it unlocks the next area.
    const Case cases[] = {
        {R"(, "unlockedAtStart": true)", "open", "locked"},
        {R"(, "lockedAtStart": true)", "locked", "locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flagsB);
        LoadSceneText(ChainLevel("", c.flagsB));
        EXPECT_EQ(Look(Get("B")), c.b);
        EXPECT_EQ(Look(Get("C")), c.c);
    }
}

TEST_F(AreaTest, DiscoveryGrowsTheGroundAndOpensTheNextAreaAQuarterOfTheWayIn) {
    Store::SetString(Key(0), "5");
    // A linear motion over one second makes the scale easy to predict: after t seconds y is 0.1 +
    // 0.9 * t.
    LoadSceneText(ChainLevel("", R"(, "unlockDuration": 1, "unlockMotionType": "Linear")"));
    Area& b = Get("B");
    SceneObject& ground = *b.groundHolder.Get();
    b.ForceCompleteConsumption();
    EXPECT_TRUE(ground.ActiveSelf());
    EXPECT_FALSE(Shown(b, "Consume"));
    // Growth starts at a tenth of the height and affects y only; x is at full size from the first
    // moment.
    EXPECT_NEAR(ground.transform.LocalScale().y, 0.1f, 1e-4f);
    EXPECT_EQ(ground.transform.LocalScale().x, 1.0f);

    // At 0.2 s the growth is short of its quarter point at 0.25 s, so C must still be locked and
    // the Rock visible. The next step reaches 0.3 s and passes it.
    Step(0.2f);
    EXPECT_EQ(Look(Get("C")), "locked");
    EXPECT_TRUE(Shown(b, "Rock"));
    Step(0.1f);
    EXPECT_EQ(Look(Get("C")), "open");
    EXPECT_FALSE(Shown(b, "Rock"));
    Step(0.2f);
    // Half a second in, y should be 0.55; the tolerance of 0.03 allows for the steps not landing
    // exactly on that time.
    EXPECT_NEAR(ground.transform.LocalScale().y, 0.1f + 0.9f * 0.5f, 0.03f);
    // Brings the total to 1.05 s, just past the end, where the scale must be exactly 1 and not
    // merely close to it.
    Step(0.55f);
    EXPECT_EQ(ground.transform.LocalScale(), vec3(1));
    EXPECT_EQ(Look(b), "discovered");
}

// The default growth time is 0: it never reaches its quarter point, yet the chain must go on.
TEST_F(AreaTest, DiscoveryShorterThanAFrameStillOpensTheNextArea) {
    Store::SetString(Key(0), "5");
    LoadSceneText(ChainLevel());
    Area& b = Get("B");
    b.ForceCompleteConsumption();
    // A single frame must finish the growth and also do the work normally tied to its quarter
    // point: opening C and hiding the Rock.
    Frame();
    EXPECT_EQ(Look(b), "discovered");
    EXPECT_EQ(b.groundHolder->transform.LocalScale(), vec3(1));
    EXPECT_EQ(Look(Get("C")), "open");
    EXPECT_FALSE(Shown(b, "Rock"));
}

TEST_F(AreaTest, CompletionIsFlushedWithTheAmountsThatMakeItComplete) {
    Store::SetString(Key(0), "5");
    LoadSceneText(ChainLevel());
    Area& b = Get("B");
    bool completed = false;
    b.OnConsumptionCompleteEvent.AddListener([&] { completed = true; });
    b.StartConsuming();
    // The limit of 120 frames turns a delivery that never finishes into a failed assertion instead
    // of an endless loop.
    for (int i = 0; i < 120 && !b.IsFullyConsumed(); ++i) Frame();
    ASSERT_TRUE(completed);
    // Key(1) is B's entry; the full amount has to be stored by the time completion has been
    // announced.
    EXPECT_EQ(Store::GetString(Key(1)), "5");
    EXPECT_FALSE(Store::Instance().HasPendingChanges()) << "the completion flush carries them";
}

// A real kill right after completion: the next run must find the area complete and its next
// area open, as the player saw them.
TEST_F(AreaTest, KillRightAfterCompletionReloadsTheAreaCompleteAndTheNextOneOpen) {
    const std::filesystem::path storePath = tempDir / "store" / "settings.db";
    // The callback plays the level until A has taken its full amount and reports whether that
    // happened, so a delivery that got stuck is not mistaken for a save that got lost.
    const std::string failure = testsupport::RunThenKill(storePath, [&] {
        LoadSceneText(ChainLevel());
        Area& a = Get("A");
        a.StartConsuming();
        for (int i = 0; i < 300 && !a.IsFullyConsumed(); ++i) Frame();
        return a.IsFullyConsumed();
    });
    ASSERT_EQ(failure, "");

    auto store = engine::SettingsStore::Open(storePath);
    ASSERT_TRUE(store);
    // The reopened store must be installed before the level loads, because the areas read their
    // amounts at level start. It uses the same path as the killed run, so the checks depend on
    // what had reached the disk.
    Store::Install(std::move(store));
    LoadSceneText(ChainLevel());
    EXPECT_TRUE(Get("A").IsFullyConsumed());
    EXPECT_EQ(Look(Get("A")), "discovered");
    EXPECT_EQ(Look(Get("B")), "open");
    EXPECT_EQ(Look(Get("C")), "locked");
}

// The template a level places: every reference inside it resolves, and it loads locked or open
// as its flags say.
TEST_F(AreaTest, TemplateLoadsAsAnOpenAreaWithItsRows) {
    // Switches from the fixture's temporary assets to the project's own, so the shipped template
    // and resource files are what gets tested.
    engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();  // the layer names
    // The placed object overrides the template's required resources with a single entry of 12
    // grass and opens the area at start, which is where the "0/12" below comes from.
    SpawnText(R"({ "objects": [
      { "name": "Bag", "components": [ { "type": "Inventory", "resources": [ { "resource": "@data/resources/grass.json", "amount": 3 } ] } ] },
      { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager", "ResourceConsumers": [ "#first:Area" ] } ] },
      { "id": "first", "template": "Area", "components": [ { "type": "Area", "unlockedAtStart": true,
          "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 12 } ] } ] } ] })");
    // Any logged line fails the test, whatever its level, so a problem reported while loading the
    // template cannot pass unnoticed.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    SceneObject* root = Find("Area");
    ASSERT_NE(root, nullptr);
    Area& area = *root->GetComponent<Area>();
    EXPECT_FALSE(area.IsLocked());
    EXPECT_FALSE(area.groundHolder->ActiveSelf());
    ASSERT_EQ(area.requiredResourcesUI.size(), 3u);
    // Stops at an empty row reference, since the checks below dereference the rows.
    for (const auto& row : area.requiredResourcesUI) ASSERT_TRUE(row);
    EXPECT_EQ(area.requiredResourcesUI[0]->requiredAmountText->Text(), "0/12");
    EXPECT_TRUE(area.requiredResourcesUI[0]->sceneObject.ActiveSelf());
    EXPECT_FALSE(area.requiredResourcesUI[1]->sceneObject.ActiveSelf()) << "unused rows stay hidden";
    ASSERT_TRUE(area.panelTrigger);
    EXPECT_NE(&area.panelTrigger->sceneObject, &area.sceneObject) << "hiding a volume must not hide the area";
    EXPECT_NE(&area.consumptionTrigger->sceneObject, &area.sceneObject);
    EXPECT_TRUE(area.requiredResourcesPanelUIE);
    EXPECT_TRUE(area.resourceChunksTarget);
}

}  // namespace
}  // namespace game
