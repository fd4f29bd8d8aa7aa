// The level checker's judgement of a level's presentation: a complete end-of-level map passes,
// a map missing its pieces or its way in, a cutscene without a camera and scenery the camera's
// volume can never see are reported.
#include "app/level_scenery_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

namespace app {
namespace {

// Puts a few objects into an otherwise fixed level, runs the level checks and looks only at the
// scenery issues. Map builds the text of an end-of-level map and the volume that opens it, so a
// test can take away a field or the way in and leave the rest whole. The complete map is tried
// first, which shows that later issues come from what was taken away.
class LevelSceneryCheckTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"] })");
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" } ] } ] })");
    }
    std::vector<std::string> Scenery(const std::string& objects) {
        // The test's objects follow a comma, so they must not be empty. The object with id "level"
        // is what the whole map's levelTrigger points at.
        WriteAsset("scenes/level.json", R"({ "objects": [
            { "id": "level", "name": "Level", "components": [ { "type": "LevelTrigger" } ] },
            { "name": "Quests", "components": [ { "type": "QuestsManager" } ] },
            { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager" } ] },
            )" + objects + R"( ] })");
        const LevelCheckResult r = RunLevelChecks();
        std::vector<std::string> out;
        for (const auto& i : r.issues)
            if (i.kind == LevelIssue::Kind::Scenery) out.push_back(i.object + ": " + i.detail);
        return out;
    }
};

std::string Map(const std::string& fields, bool shown = true) {
    // The fields also follow a comma and must not be empty. With shown false the trigger volume
    // stays in the scene but calls nothing on entry, so only the link to the map is missing. The
    // panel starts inactive even in the map that passes.
    return std::string(R"(
      { "id": "end", "name": "Level End", "components": [
          { "type": "BoxCollider", "isTrigger": true, "size": [6, 4, 2] },
          { "type": "CustomTrigger", "layers": ["Default"], "triggerOnce": true )") +
           (shown ? R"(, "OnEnter": [ { "target": "#map:GameMap", "method": "ShowMap" } ])" : "") + R"( } ] },
      { "id": "map", "name": "Map", "components": [ { "type": "GameMap", )" + fields + R"( } ] },
      { "id": "panel", "name": "Panel", "parent": "map", "active": false, "components": [ { "type": "UIElement" } ] },
      { "id": "path", "name": "Path", "parent": "panel", "components": [ { "type": "UIImage" } ] },
      { "id": "icon", "name": "Icon", "parent": "panel", "components": [ { "type": "UIElement" } ] },
      { "id": "next", "name": "Next", "parent": "panel", "components": [ { "type": "UIElement" } ] })";
}

// The path runs from 0.25 to 0.5, inside 0..1 and forwards, as the map's check asks.
const char* kWhole = R"("levelTrigger": "#level:LevelTrigger", "mapUIE": "#panel:UIElement", "pathIMG": "#path:UIImage",
    "playerIconUIE": "#icon:UIElement", "nextLandMark": "#next:UIElement", "lineStartValue": 0.25, "lineEndValue": 0.5)";

TEST_F(LevelSceneryCheckTest, AWholeMapPassesAndAMapMissingItsPiecesIsReported) {
    EXPECT_EQ(Scenery(Map(kWhole)), std::vector<std::string>{});
    // Only mapUIE is given, so the other four references are named together in one issue. Each end
    // of the path lies within 0..1, but 0.8 to 0.5 runs backwards.
    const auto broken = Scenery(Map(R"("mapUIE": "#panel:UIElement", "lineStartValue": 0.8, "lineEndValue": 0.5)"));
    // An assertion that stops the test here, since the lines below index into the list.
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0], "Map: the end-of-level map lacks its levelTrigger pathIMG playerIconUIE nextLandMark");
    EXPECT_EQ(broken[1], "Map: the map's path runs outside 0..1 or backwards");
    const auto unreachable = Scenery(Map(kWhole, false));
    ASSERT_EQ(unreachable.size(), 1u);
    // Only the wording is matched, so the test does not settle which object carries the issue.
    EXPECT_NE(unreachable[0].find("no trigger volume shows the end-of-level map"), std::string::npos);
}

TEST_F(LevelSceneryCheckTest, CutscenesNeedACameraAndFadebleSceneryACollider) {
    // Wall has no collider of its own and passes because its child Brick has one. Ghost Wall can
    // be drawn but has no collider anywhere, so it is the one reported.
    const auto issues = Scenery(R"(
      { "name": "Cutscene", "components": [ { "type": "Cutscene" } ] },
      { "name": "Ghost Wall", "components": [ { "type": "FadebleObject" }, { "type": "MeshRenderer" } ] },
      { "name": "Wall", "components": [ { "type": "FadebleObject" } ], "children": [
          { "name": "Brick", "components": [ { "type": "MeshRenderer" }, { "type": "BoxCollider" } ] } ] })");
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0], "Cutscene: the cutscene has no camera");
    EXPECT_EQ(issues[1], "Ghost Wall: a fadeble object without a collider is never seen by the camera's volume");
}

}  // namespace
}  // namespace app
