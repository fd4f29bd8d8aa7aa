/*
 * Drives the HUD through the inventory and reads back what the player would see: the number on
 * each bar, the bars' positions and whether the bars and their panel are shown. Each HUD test
 * writes stored amounts, loads a scene through Load, changes the inventory and steps time to watch
 * the label count towards the new amount. Bars and inventory are tied together by the resource
 * assets written in the fixture's constructor. Most expected numbers follow from a count of 0.5 s,
 * so the frame sizes and waits are chosen to land at known fractions of it. The last test checks
 * the rounding used for numbers between two amounts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/inventory/resource_bar.h"
#include "game/inventory/ui_manager.h"
#include "game/inventory/inventory.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

// An inventory of grass and stone and the HUD that follows it: a panel with one bar per kind.
class HudTest : public testsupport::WorldTest {
protected:
    // The assets have to exist before Load, since the scene text refers to them by path, and Kind
    // loads them by the same paths.
    HudTest() {
        WriteAsset("data/grass.json", R"({ "type": "Resource", "id": "Grass", "resourceIcon": "sprites/grass.png" })");
        WriteAsset("data/stone.json", R"({ "type": "Resource", "id": "Stone", "resourceIcon": "sprites/stone.png" })");
    }

    // Builds the JSON of one bar. The kind goes into the id, so "grass" gives bar_grass, which is
    // the id the HUD's slots refer to in Load; the bar's own references to its icon and label
    // start from that id as well.
    static std::string Bar(const std::string& kind, float updateSpeed) {
        return R"({ "id": "bar_)" + kind + R"(", "name": ")" + kind + R"( Bar", "components": [
              { "type": "RectTransform" },
              { "type": "ResourceBar", "resourceAmount": "#bar_)" + kind + R"(/Amount:UIText",
                "resourceIcon": "#bar_)" + kind + R"(/Icon:UIImage", "updateSpeed": )" +
               std::to_string(updateSpeed) + R"( } ],
              "children": [
                { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
                { "name": "Amount", "components": [ { "type": "RectTransform" }, { "type": "UIText", "text": "0" } ] } ] })";
    }

    // Stored amounts are written before the load, as a previous run would have left them.
    void Load(int grass, int stone, float updateSpeed = 0.5f, bool panelActive = true,
              const std::string& hudFields = "") {
        // The key is the resource's id followed by _RESOURCE. The scene below gives both amounts
        // as 0, so a bar that starts with another number must have got it from the store.
        engine::Store::SetInt("Grass_RESOURCE", grass);
        engine::Store::SetInt("Stone_RESOURCE", stone);
        // The text in hudFields is pasted in straight after the slot list, so it has to begin with
        // a comma when it is not empty.
        LoadSceneText(R"({ "objects": [
          { "id": "inventory", "name": "Inventory", "components": [ { "type": "Inventory", "resources": [
              { "resource": "@data/grass.json", "amount": 0 }, { "resource": "@data/stone.json", "amount": 0 } ] } ] },
          { "id": "hud", "name": "HUD", "components": [
              { "type": "RectTransform" }, { "type": "Canvas" },
              { "type": "UIManager", "resourceSlotsHolderUIE": "#panel:UIElement", "resourcesSlots": [
                  { "resource": "@data/grass.json", "resourceUIE": "#bar_grass:ResourceBar" },
                  { "resource": "@data/stone.json", "resourceUIE": "#bar_stone:ResourceBar" } ])" + hudFields + R"( } ],
            "children": [
              { "id": "panel", "name": "Panel", "active": )" + std::string(panelActive ? "true" : "false") + R"(,
                "components": [ { "type": "RectTransform" },
                  { "type": "UIElement", "hideAnimation": { "fade": true, "duration": 0.2 } } ],
                "children": [ )" + Bar("grass", updateSpeed) + ", " + Bar("stone", updateSpeed) + R"( ] } ] } ] })");
        // Fetched again on each load, because some tests call Load in a loop and the pointers from
        // the scene before must not be kept.
        inventory = Inventory::Instance.Get();
        hud = UIManager::Instance.Get();
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_NE(inventory, nullptr);
        ASSERT_NE(hud, nullptr);
    }

    const Resource* Kind(const std::string& name) {
        return engine::AssetDatabase::Instance().Load<Resource>("data/" + name + ".json");
    }
    // Hidden bars are not found by name, so they are reached through the HUD's own lookup.
    ResourceBar& BarOf(const std::string& kind) { return *hud->GetResourceBar(Kind(kind)); }
    engine::SceneObject& BarObject(const std::string& kind) { return BarOf(kind).sceneObject; }
    engine::UIText& Label(const std::string& kind) {
        return *BarObject(kind).FindChild("Amount")->GetComponent<engine::UIText>();
    }
    // std::stoi throws when the text does not start with a number, so this is only for labels that
    // hold one.
    int Shown(const std::string& kind) { return std::stoi(Label(kind).Text()); }
    engine::UIElement& Panel() { return *hud->resourceSlotsHolderUIE; }

    Inventory* inventory = nullptr;
    UIManager* hud = nullptr;
};

TEST_F(HudTest, ShownBarsCloseUpSoAKindHoldingNothingLeavesNoGap) {
    Load(0, 4, 0.5f, true, R"(, "stackSpacing": 82)");
    auto y = [&](const std::string& kind) {
        return BarObject(kind).GetComponent<engine::RectTransform>()->anchoredPosition.y;
    };
    // Grass holds nothing, so its bar is hidden and takes no place in the stack, although it comes
    // first in the list.
    Frame();
    EXPECT_FALSE(BarObject("grass").ActiveSelf());
    EXPECT_FLOAT_EQ(y("stone"), 0.0f);  // first shown bar, at the top
    inventory->Add(Kind("grass"), 3);
    Frame();
    EXPECT_FLOAT_EQ(y("grass"), 0.0f);
    // With grass shown above it, stone moves down by one stackSpacing, from 0 to -82.
    EXPECT_FLOAT_EQ(y("stone"), -82.0f);
}

TEST_F(HudTest, StartShowsStoredAmountsAndHidesKindsHoldingNothing) {
    struct Case { int grass, stone; bool panelActive; };
    // The two cases with nothing held differ only in the panel, so they show that its visibility
    // comes from the scene and not from the amounts.
    const Case cases[] = {{0, 0, true}, {0, 0, false}, {0, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grass " << c.grass << " stone " << c.stone << " panel " << c.panelActive);
        Load(c.grass, c.stone, 0.5f, c.panelActive);
        Frame();
        EXPECT_EQ(BarObject("grass").ActiveSelf(), c.grass != 0);
        EXPECT_EQ(BarObject("stone").ActiveSelf(), c.stone != 0);
        EXPECT_EQ(Shown("stone"), c.stone);
        EXPECT_EQ(BarObject("stone").FindChild("Icon")->GetComponent<engine::UIImage>()->sprite, "sprites/stone.png");
        // The panel keeps its authored visibility until the first change.
        Step(1.0f);
        EXPECT_EQ(Panel().IsVisible(), c.panelActive);
    }
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(HudTest, AddCountsUpWithHalvesToEvenThenPulsesOnce) {
    Load(10, 0, 0.5f);
    engine::UIText& label = Label("grass");
    const engine::vec3 rest = label.transform.LocalScale();
    inventory->Add(Kind("grass"), 5);
    // No frame has run yet, so the label still has the old number; the count moves only with time.
    EXPECT_EQ(Shown("grass"), 10);
    // Frames of 1/8 s: 10 + 5t at t = 1/4, 1/2 and 3/4 is 11.25, 12.5 and 13.75.
    std::vector<int> shown;
    // Each frame is a quarter of the 0.5 s count, so the fourth lands on its end.
    for (int i = 0; i < 4; ++i) {
        Frame(0.125f);
        shown.push_back(Shown("grass"));
    }
    // 12.5 is the telling value: rounding halves up would show 13, but the even neighbour is 12.
    EXPECT_EQ(shown, (std::vector<int>{11, 12, 14, 15}));

    int pulses = 0;
    float peak = 0;
    bool grown = false;
    for (int i = 0; i < 60; ++i) {
        Frame();
        const float x = label.transform.LocalScale().x;
        peak = std::max(peak, x);
        // Counts the moments the scale rises past the threshold, not the frames spent above it, so
        // a pulse that lasts many frames adds one. The small margin keeps float noise at rest from
        // counting.
        if (!grown && x > rest.x + 1e-4f) ++pulses;
        grown = x > rest.x + 1e-4f;
    }
    EXPECT_EQ(pulses, 1);
    // The tolerance is needed because the scale is sampled once a frame, and the true peak may
    // fall between two samples.
    EXPECT_NEAR(peak, rest.x + 0.2f, 0.02f);
    EXPECT_EQ(label.transform.LocalScale(), rest);
    EXPECT_EQ(Shown("grass"), 15);
    EXPECT_TRUE(BarObject("grass").ActiveSelf());
    EXPECT_TRUE(Panel().IsVisible());
}

TEST_F(HudTest, DeductToZeroCountsDownThenHidesTheBarAndAnEmptyPanel) {
    // With no stone the panel is empty once grass is gone and must hide; with 3 stone it must
    // stay.
    for (int otherHeld : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "stone held " << otherHeld);
        Load(4, otherHeld, 0.5f);
        engine::UIText& label = Label("grass");
        const engine::vec3 rest = label.transform.LocalScale();
        ASSERT_TRUE(inventory->Deduct(Kind("grass"), 4));
        int last = Shown("grass");
        bool grew = false;
        for (int i = 0; i < 30; ++i) {  // the 0.5 s count
            Frame();
            // The number may stay the same between frames, as only a few whole values lie between
            // 4 and 0, but it must not go back up.
            EXPECT_LE(Shown("grass"), last);
            last = Shown("grass");
            grew = grew || label.transform.LocalScale() != rest;
        }
        EXPECT_EQ(Shown("grass"), 0);
        EXPECT_FALSE(grew) << "a decrease does not pulse";
        // About 0.95 s after the deduction: 0.5 s of counting and 0.45 s of the 0.5 s wait.
        Step(0.45f);
        EXPECT_TRUE(BarObject("grass").ActiveSelf()) << "hides only 0.5 s after the count";
        EXPECT_TRUE(Panel().IsVisible());
        // About 1.05 s now, so the wait is over and the bar has gone. The panel already counts as
        // not visible, although its object stays active until the 0.2 s fade ends.
        Step(0.1f);
        EXPECT_FALSE(BarObject("grass").ActiveSelf());
        EXPECT_EQ(Panel().IsVisible(), otherHeld != 0);
        Step(0.3f);
        EXPECT_EQ(Panel().sceneObject.ActiveSelf(), otherHeld != 0) << "the panel's hide animation ended";
    }
}

TEST_F(HudTest, ChangeDuringACountStartsFromTheNumberShown) {
    Load(0, 0, 0.5f, false);
    inventory->Add(Kind("grass"), 10);
    EXPECT_TRUE(BarObject("grass").ActiveSelf());
    EXPECT_TRUE(Panel().IsVisible()) << "the first change shows the hidden panel";
    // Four frames of 0.05 s are 0.2 s, or 0.4 of the count from 0 to 10, which gives 4.
    for (int i = 0; i < 4; ++i) Frame(0.05f);
    const int shownAtChange = Shown("grass");
    EXPECT_EQ(shownAtChange, 4);
    // The inventory now holds 20, so a new count of 0.5 s begins at the 4 on the label.
    inventory->Add(Kind("grass"), 10);
    Frame(0.05f);
    // From 4 towards 20 a tenth of the way is 5.6; from the old target 10 it would be 11.
    EXPECT_EQ(Shown("grass"), 6);
    Step(0.5f);
    EXPECT_EQ(Shown("grass"), 20);
}

TEST_F(HudTest, WipeMidCountLeavesEveryBarAtZeroAndHidden) {
    Load(5, 2, 0.5f);
    inventory->Add(Kind("grass"), 10);
    // The count from 5 to 15 is under way here, so the wipe has a running count to deal with.
    Step(0.2f);
    inventory->WipeInventoryData();
    // The panel hides at once, without the 0.5 s wait that follows an ordinary count to zero.
    EXPECT_FALSE(Panel().IsVisible());
    // Long enough for a count and a delayed hide left over from before the wipe to run out, so one
    // that was not cancelled would change the labels checked next.
    Step(1.5f);
    for (const char* kind : {"grass", "stone"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Shown(kind), 0);
        EXPECT_FALSE(BarObject(kind).ActiveSelf());
    }
    EXPECT_FALSE(Panel().sceneObject.ActiveSelf());
    // The next harvest brings the panel and the bar back, counting from 0.
    inventory->Add(Kind("stone"), 3);
    EXPECT_TRUE(Panel().IsVisible());
    Step(0.6f);
    EXPECT_EQ(Shown("stone"), 3);
}

TEST_F(HudTest, KindWithoutASlotIsReportedAndChangesNothing) {
    WriteAsset("data/snow.json", R"({ "type": "Resource", "id": "Snow", "resourceIcon": "sprites/snow.png" })");
    // The panel starts hidden, so if an unknown kind were treated as a change, the panel would
    // appear.
    Load(0, 0, 0.5f, false);
    hud->OnResourceAmountChange(Kind("snow"), 4);
    hud->InitializeResourceUI(Kind("snow"), 4);
    // One error from each of the two calls.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no bar for the resource Snow"), 2);
    EXPECT_FALSE(Panel().IsVisible());
}

TEST_F(HudTest, LabelThatIsNotANumberShowsTheTargetAtOnce) {
    Load(2, 0, 0.5f);
    // A count needs a starting number and takes it from the label, so this text leaves it without
    // one.
    Label("grass").SetText("lots");
    inventory->Add(Kind("grass"), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "not a number"), 1);
    // A single frame is far less than the 0.5 s count, so seeing 2 + 3 = 5 here means the count
    // was skipped.
    Frame();
    EXPECT_EQ(Shown("grass"), 5);
}

// 12.5 and 13.5 together tell this rule from rounding up and from rounding down, as one goes each
// way. The last value does not fit in an int and has to stop at the largest one.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(12.5), 12);
    EXPECT_EQ(RoundHalfEven(13.5), 14);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(11.25), 11);
    EXPECT_EQ(RoundHalfEven(13.75), 14);
    EXPECT_EQ(RoundHalfEven(1e12), 2147483647);
}

}  // namespace
}  // namespace game
