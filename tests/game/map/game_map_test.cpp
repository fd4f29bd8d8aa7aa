/*
 * Plays the map shown at the end of a level and checks that the level is completed once, whether
 * the map runs to its end, lacks its parts or is switched off on the way. Build loads a small
 * level around the map, listens for the level's end and signals that loading has finished, so that
 * input and the settings button are on before the test begins. Each test then calls ShowMap and
 * steps time. The moment of completion is kept in endedAt, which the tests set back to -1 when
 * they want to see that no second one follows.
 */
#include "game/map/game_map.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "game/flow/level_manager.h"
#include "game/player/input_manager.h"
#include "game/ui/game_settings_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

// The end of a playable level: its level manager, trigger, settings button, input, and the map
// with its panel, icon, path and landmarks.
class GameMapTest : public testsupport::WorldTest {
protected:
    // Only the map's fields differ between tests; the rest of the scene stays the same, so a test
    // can leave out references while the objects themselves are still there. The text must hold at
    // least one field and no comma at its end, because it is pasted in after one.
    void Build(const std::string& mapFields) {
        WriteAsset("level.json", R"({ "objects": [
            { "id": "levels", "name": "Levels", "components": [ { "type": "LevelManager" } ] },
            { "id": "level", "name": "Level", "components": [ { "type": "LevelTrigger" } ] },
            { "name": "Settings", "components": [ { "type": "GameSettingsManager", "settingsBtnUIE": "#button:UIElement" } ] },
            { "id": "button", "name": "Button", "components": [ { "type": "UIElement" } ] },
            { "name": "Input", "components": [ { "type": "InputManager" } ] },
            { "id": "map", "name": "Map", "components": [ { "type": "GameMap", )" + mapFields + R"( } ] },
            { "id": "panel", "name": "Panel", "parent": "map", "active": false, "components": [
                { "type": "UIElement", "showAnimation": { "fade": true, "duration": 0.4 } } ] },
            { "id": "path", "name": "Path", "parent": "panel", "components": [
                { "type": "UIImage", "imageType": "Filled", "fillAmount": 0.9 } ] },
            { "id": "icon", "name": "Icon", "parent": "panel", "components": [
                { "type": "UIElement", "showAnimation": { "fade": true, "duration": 0.2 } } ] },
            { "id": "old", "name": "Old Landmark", "parent": "panel", "active": false, "components": [ { "type": "UIElement" } ] },
            { "id": "next", "name": "Next Landmark", "parent": "panel", "active": false, "components": [
                { "type": "UIElement", "showAnimation": { "fade": true, "duration": 0.3 } } ] } ] })");
        ASSERT_TRUE(scenes->LoadSceneFile("level.json", 3));
        map = testsupport::FindAny(World(), "Map")->GetComponent<GameMap>();
        button = testsupport::FindAny(World(), "Button")->GetComponent<engine::UIElement>();
        path = testsupport::FindAny(World(), "Path")->GetComponent<engine::UIImage>();
        // Notes when the level ended rather than just that it did, so a test can compare the
        // moment with the expected timeline.
        LevelManager::Instance->OnLevelEnd.AddListener([this] { endedAt = engine::Time::Now(); });
        LevelManager::Instance->OnLoadEnd.Invoke();  // the level has loaded: input and button on
        Step(0.2f);
    }
    static constexpr const char* kFields = R"("levelTrigger": "#level:LevelTrigger", "pathIMG": "#path:UIImage",
        "mapUIE": "#panel:UIElement", "playerIconUIE": "#icon:UIElement", "nextLandMark": "#next:UIElement",
        "previousLandMarks": [ "#old:UIElement" ], "lineStartValue": 0.25, "lineEndValue": 0.5,
        "lineDelay": 0.5, "delayBeforeStart": 0.6, "delayAfterEnd": 1.0)";

    GameMap* map = nullptr;
    engine::UIElement* button = nullptr;
    engine::UIImage* path = nullptr;
    // Negative means the level has not ended.
    double endedAt = -1;
};

TEST_F(GameMapTest, PlaysThePathAndCompletesTheLevelOnlyAfterItsLastWait) {
    Build(kFields);
    ASSERT_TRUE(button->IsVisible());
    ASSERT_TRUE(InputManager::Instance->InputEnabled());
    const double start = engine::Time::Now();
    map->ShowMap();
    EXPECT_EQ(path->FillAmount(), 0.25f);
    EXPECT_TRUE(testsupport::FindAny(World(), "Old Landmark")->ActiveSelf());
    EXPECT_FALSE(testsupport::FindAny(World(), "Icon")->GetComponent<engine::UIElement>()->IsVisible());
    // Panel 0.4 s, icon wait 0.6 s, line delay 0.5 s, the default 3 s fill, then 1 s.
    const double fillStart = start + 0.4 + 0.6 + 0.5;
    // Measured from the start, the fill begins at 1.5 s and ends at 4.5 s, and the level completes
    // at 5.5 s.
    const double completeAt = fillStart + 3.0 + 1.0;
    float lastFill = 0.25f;
    // Stops 0.05 s early, so that small differences in frame timing cannot let the completion fall
    // inside the loop, where it would count as too soon.
    while (engine::Time::Now() < completeAt - 0.05) {
        Frame();
        const double now = engine::Time::Now();
        SCOPED_TRACE(testing::Message() << "at " << now - start << " s");
        EXPECT_FALSE(button->IsVisible());
        EXPECT_FALSE(InputManager::Instance->InputEnabled());
        EXPECT_LT(endedAt, 0);
        EXPECT_GE(path->FillAmount(), lastFill);
        lastFill = path->FillAmount();
        if (now < fillStart - 0.05) {
            EXPECT_EQ(path->FillAmount(), 0.25f);
        }
        // Halfway through the fill the path should be halfway from 0.25 to 0.5, which is 0.375.
        // The window is wider than one frame, so a frame falls inside it.
        if (now > fillStart + 1.5 - 0.02 && now < fillStart + 1.5 + 0.02) {
            EXPECT_NEAR(path->FillAmount(), 0.375f, 0.01f);
        }
        // Compared on each frame in both directions: the next landmark must stay hidden while the
        // path fills and be active from the frame in which the fill ends.
        EXPECT_EQ(testsupport::FindAny(World(), "Next Landmark")->ActiveSelf(), now >= fillStart + 3.0);
    }
    EXPECT_EQ(path->FillAmount(), 0.5f);
    Step(0.1f);
    EXPECT_NEAR(endedAt - start, completeAt - start, 0.05);
    // Input stays off after the level has ended; the map does not hand it back.
    EXPECT_FALSE(InputManager::Instance->InputEnabled());
    // Asked again (the end volume touched twice), it does not play or complete a second time.
    map->ShowMap();
    endedAt = -1;
    // Longer than the whole 5.5 s run, so a second playthrough would have reached its end.
    Step(6);
    EXPECT_LT(endedAt, 0);
}

TEST_F(GameMapTest, AMapWithoutItsPiecesStillEndsTheLevel) {
    // With the waits at zero only the 0.5 s icon time is left, and the one-second step below
    // covers it. No trigger is named either, so the map has to fall back on the one in the level.
    Build(R"("lineDelay": 0, "delayBeforeStart": 0, "delayAfterEnd": 0, "playerIconAnimationDuration": 0.5)");
    map->ShowMap();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no map panel"), 1);
    Step(1);
    EXPECT_GE(endedAt, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "using the level's own"), 1);
    EXPECT_EQ(path->FillAmount(), 0.9f);               // no path given: nothing drawn on
}

TEST_F(GameMapTest, AMapSwitchedOffMidWayStillEndsTheLevel) {
    Build(kFields);
    map->ShowMap();
    // At 1.0 s the map is still waiting for the fill, which starts at 1.5 s.
    Step(1.0f);
    ASSERT_LT(endedAt, 0);
    map->sceneObject.SetActive(false);
    // No frame runs after the switch-off, so the level has to end inside that call.
    EXPECT_GE(endedAt, 0);
    map->sceneObject.SetActive(true);
    endedAt = -1;
    Step(6);
    EXPECT_LT(endedAt, 0);  // once only
}

}  // namespace
}  // namespace game
