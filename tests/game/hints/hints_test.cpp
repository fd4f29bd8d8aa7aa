#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/store/settings_store.h"
#include "engine/ui/rect_transform.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hint_property_holder.h"
#include "game/hints/hints_manager.h"
#include "tests/game/construction/delivery_fixture.h"

namespace game {
namespace {

using engine::Store;
using engine::vec2;
using engine::vec3;

TEST(HintArrow, StandsAtTheScreenEdgeNearestItsTarget) {
    struct Case {
        vec3 target;  // pixels and the distance in front of the camera
        bool shown;
        vec2 at;
        float angle;
    };
    const vec2 screen{1280, 720};
    const Case cases[] = {
        {{640, 360, 10}, false, {}, 0},
        {{50, 360, 10}, true, {100, 360}, 90},
        {{1250, 360, 10}, true, {1180, 360}, 270},
        {{640, 20, 10}, true, {640, 100}, 180},
        {{640, 700, 10}, true, {640, 620}, 0},
        // In a corner the later rule wins.
        {{20, 20, 10}, true, {100, 100}, 180},
        // Behind the camera a target to the left projects mirrored to the right; the arrow
        // still points left, and one right behind points down.
        {{1000, 360, -5}, true, {100, 360}, 90},
        {{640, 360, -5}, true, {640, 100}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << ", " << c.target.y << ", " << c.target.z);
        vec2 at{-1};
        float angle = -1;
        ASSERT_EQ(HintPointer::PlaceOnEdge(c.target, screen, 100, at, angle), c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(at.x, c.at.x, 1e-3f);
        EXPECT_NEAR(at.y, c.at.y, 1e-3f);
        EXPECT_EQ(angle, c.angle);
    }
}

// The arrow on a screen canvas in front of a camera at the origin looking along +z.
class HintArrowWorldTest : public testsupport::WorldTest {
protected:
    HintArrowWorldTest() : WorldTest(Full()) {}
};

TEST_F(HintArrowWorldTest, TargetFiftyPixelsFromTheLeftPutsTheArrowAtHundredTurnedLeft) {
    LoadSceneText(R"({ "objects": [
      { "name": "Camera", "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
      { "name": "Target", "position": [0, 0, 10] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ], "children": [
        { "id": "arrow", "name": "Arrow", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [80, 80] },
            { "type": "HintPointer", "pointerIMG": "#img:UIImage", "borderSize": 100 } ],
          "children": [ { "id": "img", "name": "Image", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] } ] } ] } ] })");
    auto* cam = Find("Camera")->GetComponent<engine::Camera>();
    const glm::ivec2 size = engine::Camera::ScreenSize();
    Frame();
    auto* arrow = Find("Arrow")->GetComponent<HintPointer>();
    engine::SceneObject* target = Find("Target");

    target->transform.SetPosition(cam->ScreenPointToRay({50, size.y / 2.0f}).GetPoint(10));
    arrow->Show(target, "");
    Frame();
    Frame();
    EXPECT_TRUE(arrow->ImagesShown());
    EXPECT_EQ(arrow->Angle(), 90);
    const vec2 drawn = Find("Arrow")->GetComponent<engine::RectTransform>()->ScreenPosition();
    EXPECT_NEAR(drawn.x, 100, 0.5f);
    EXPECT_NEAR(drawn.y, size.y / 2.0f, 0.5f);

    // Back on the screen the images go; the arrow itself stays up for when it leaves again.
    target->transform.SetPosition({0, 0, 10});
    Frame();
    EXPECT_FALSE(arrow->ImagesShown());
    EXPECT_TRUE(arrow->sceneObject.ActiveSelf());
}

// Hints over the delivery fixture: its quest "Taker" at position 0 of its manager, an inventory
// of grass and stone; two targets and the arrow (no camera: it only keeps its target).
class HintsTest : public testsupport::DeliveryTest {
protected:
    static std::string Hint(const std::string& name, const std::string& fields) {
        return R"(, { "id": ")" + name + R"(", "name": ")" + name +
               R"(", "components": [ { "type": "HintPropertyHolder", )" + fields + " } ] }";
    }
    static std::string Grass(int amount) {
        return R"({ "resource": "@data/resources/grass.json", "amount": )" +
               std::to_string(amount) + " }";
    }
    HintsManager& Level(const std::string& hints, const std::string& list, Setup s = {}) {
        s.type = "RequirementsQuest";
        s.objects =
            R"(, { "id": "A", "name": "A" }, { "id": "B", "name": "B" },
          { "id": "arrow", "name": "Arrow", "active": false, "components": [ { "type": "HintPointer" } ] })" +
            hints +
            R"(, { "name": "Hints", "components": [ { "type": "HintsManager", "hintPointer": "#arrow:HintPointer",
              "hints": [ )" +
            list + " ] } ] }";
        Load(s);
        Frame();
        EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty())
            << log.Lines(engine::LogLevel::Error).front().text;
        return *HintsManager::Instance.Get();
    }
    HintPointer& Arrow() { return *HintsManager::Instance->hintPointer.Get(); }
    bool ArrowUp() { return Arrow().sceneObject.ActiveSelf(); }
    void Give(const std::string& kind, int amount) { Inventory::Instance->Add(Kind(kind), amount); }
};

TEST_F(HintsTest, CompletingAnOlderHintLeavesTheNewerArrowInPlace) {
    Level(
        Hint(
            "Older",
            R"("targetTransform": "#A", "triggerCondition": "ResourceCollection", "t_resourceElement": )" +
                Grass(5) + R"(, "completeCondition": "ResourceCollection",
                            "c_resourceElement": { "resource": "@data/resources/stone.json", "amount": 1 })") +
            Hint(
                "Newer",
                R"("targetTransform": "#B", "triggerCondition": "ResourceCollection", "t_resourceElement": )" +
                    Grass(10)),
        R"("#Older:HintPropertyHolder", "#Newer:HintPropertyHolder")");
    EXPECT_FALSE(ArrowUp());
    Give("grass", 4);
    EXPECT_FALSE(ArrowUp());
    Give("grass", 1);
    EXPECT_EQ(Arrow().target.Get(), Find("A"));
    Give("grass", 5);
    EXPECT_EQ(Arrow().target.Get(), Find("B"));
    Give("stone", 1);
    EXPECT_EQ(Store::GetInt("HINT_0"), 2);
    EXPECT_EQ(Store::GetInt("HINT_1"), 1);
    EXPECT_TRUE(ArrowUp());
    EXPECT_EQ(Arrow().target.Get(), Find("B"));
}

// The quest completed in an earlier run fires its loaded-complete event in its own start,
// before the hints manager (later in the file) has subscribed: the hint shows all the same.
TEST_F(HintsTest, ConditionMetAtLoadShowsTheHintWhicheverStartsFirst) {
    Store::SetInt("QUEST_0", 1);
    Level(
        Hint(
            "Next",
            R"("targetTransform": "#A", "triggerCondition": "Quest", "t_quest": "#taker:RequirementsQuest")"),
        R"("#Next:HintPropertyHolder")");
    EXPECT_TRUE(ArrowUp());
    EXPECT_EQ(Arrow().target.Get(), Find("A"));
    EXPECT_EQ(Store::GetInt("HINT_0"), 1);
}

TEST_F(HintsTest, StoredStateComesBackOnReloadAndTheLevelsEndClearsIt) {
    const std::string hint = Hint(
        "Next",
        R"("targetTransform": "#A", "triggerCondition": "ResourceCollection", "t_resourceElement": )" +
            Grass(50));
    Level(hint, R"("#Next:HintPropertyHolder")");
    EXPECT_FALSE(ArrowUp());
    Store::SetInt("HINT_0", 1);
    HintsManager& manager = Level(hint, R"("#Next:HintPropertyHolder")");
    EXPECT_TRUE(ArrowUp());
    manager.OnLevelEnd();
    EXPECT_FALSE(Store::HasKey("HINT_0"));
    Store::SetInt("HINT_0", 2);
    Level(hint, R"("#Next:HintPropertyHolder")");
    Give("grass", 60);
    EXPECT_FALSE(ArrowUp());
}

// A stale reference beside the condition's own subject must not decide what is unsubscribed.
TEST_F(HintsTest, SwitchedOffHintStopsListeningToWhatItSubscribed) {
    Level(
        Hint(
            "Next",
            R"("targetTransform": "#A", "triggerCondition": "ResourceCollection", "t_resourceElement": )" +
                Grass(5) + R"(, "t_quest": "#taker:RequirementsQuest")"),
        R"("#Next:HintPropertyHolder")");
    Find("Next")->SetActive(false);
    Give("grass", 10);
    EXPECT_FALSE(ArrowUp());
    EXPECT_EQ(Store::GetInt("HINT_0"), 0);
}

}  // namespace
}  // namespace game
