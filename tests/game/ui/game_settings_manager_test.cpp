/*
 * Drives a settings button and its panel through level manager events and direct calls, then
 * checks what is visible and active. Each test first calls Build, which loads a scene under a
 * chosen build index and fills the pointers the test works with. The load events are invoked by
 * hand on the level manager, and Step lets time pass before the outcome is read.
 */
#include "game/ui/game_settings_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_element.h"
#include "game/flow/level_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

// A level manager and the settings button with its panel, in a scene of a chosen build index.
class SettingsButtonTest : public testsupport::WorldTest {
protected:
    // The JSON is the same for each index, so the index alone decides whether the button may show.
    // Each load creates new objects, so the pointers are looked up again on each call.
    void Build(int buildIndex) {
        WriteAsset("level.json", R"({ "objects": [
            { "id": "levels", "name": "Levels", "components": [ { "type": "LevelManager" } ] },
            { "name": "Settings", "components": [ { "type": "GameSettingsManager",
                "settingsBtnUIE": "#button:UIElement", "settingsPanelUIE": "#panel:UIElement" } ] },
            { "id": "button", "name": "Button", "components": [ { "type": "UIElement" } ] },
            { "id": "panel", "name": "Panel", "components": [ { "type": "UIElement" } ] } ] })");
        ASSERT_TRUE(scenes->LoadSceneFile("level.json", buildIndex));
        levels = testsupport::FindAny(World(), "Levels")->GetComponent<LevelManager>();
        settings = testsupport::FindAny(World(), "Settings")->GetComponent<GameSettingsManager>();
        button = testsupport::FindAny(World(), "Button")->GetComponent<engine::UIElement>();
        panel = testsupport::FindAny(World(), "Panel")->GetComponent<engine::UIElement>();
    }

    LevelManager* levels = nullptr;
    GameSettingsManager* settings = nullptr;
    engine::UIElement* button = nullptr;
    engine::UIElement* panel = nullptr;
};

TEST_F(SettingsButtonTest, ShowsOnlyInPlayableLevelsAndHidesDuringLoads) {
    struct Case {
        int buildIndex;
        bool playable;
    };
    // The limit lies between 1 and 2: index 1 keeps the button hidden, index 2 lets it show.
    const Case cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, true}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "build index " << c.buildIndex);
        Build(c.buildIndex);
        EXPECT_EQ(GameSettingsManager::Instance.Get(), settings);
        // Hidden from creation, whatever the scene.
        EXPECT_FALSE(button->IsVisible());
        EXPECT_FALSE(panel->IsVisible());
        EXPECT_FALSE(button->sceneObject.ActiveSelf());

        levels->OnLoadEnd.Invoke();
        Step(0.5f);
        EXPECT_EQ(button->IsVisible(), c.playable);
        // A direct request must not get round the scene check: at index 1 the button stays hidden,
        // at index 2 it simply stays shown.
        settings->SetSettingsBTN(true);
        EXPECT_EQ(button->IsVisible(), c.playable);

        levels->OnLoadStart.Invoke();
        Step(0.5f);
        EXPECT_FALSE(button->IsVisible());
        EXPECT_FALSE(button->sceneObject.ActiveSelf());
    }
}

TEST_F(SettingsButtonTest, HidingTheButtonClosesItsPanel) {
    Build(3);
    settings->SetSettingsBTN(true);
    settings->ToggleSettingsPanel();
    EXPECT_TRUE(panel->IsVisible());
    settings->ToggleSettingsPanel();
    EXPECT_FALSE(panel->IsVisible());
    // Opened again so that the panel is open when the button goes; otherwise the last check would
    // pass for a panel that was closed already.
    settings->ToggleSettingsPanel();
    settings->SetSettingsBTN(false);
    Step(0.5f);
    EXPECT_FALSE(button->sceneObject.ActiveSelf());
    EXPECT_FALSE(panel->sceneObject.ActiveSelf());
}

}  // namespace
}  // namespace game
