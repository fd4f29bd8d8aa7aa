// The shipped settings and popup templates, copied with the global manager and driven by taps.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/assets/template.h"
#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/audio/music_manager.h"
#include "game/common/global_manager.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/ui/game_settings_manager.h"
#include "tests/support/find_any.h"
#include "tests/engine/ui/ui_fixture.h"

namespace game {
namespace {

using engine::Store;

// Runs on the real templates instead of JSON written in the test, so the names tapped and looked
// up below must match the objects in those assets.
class ShippedUITest : public testsupport::UITest {
protected:
    // The order matters: an instance left by an earlier test is dropped first, the asset root is
    // set before the template is looked up, and the global manager exists before the scene loads.
    // Index 3 makes the scene count as a playable level.
    ShippedUITest() : UITest(WithUIAndAudio()) {
        GlobalManager::Instance.Reset();
        engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        // Any small scene, standing in for the first themed level.
        scenes->LoadSceneFile("scenes/startup.json", 3);
        Frame();
        // May be null if the setup failed. A constructor cannot use the gtest ASSERT macros, so
        // each test checks this pointer first.
        levels = LevelManager::Instance.Get();
    }
    // The instance is reset again at the end so that the next test does not find a manager from
    // this world.
    ~ShippedUITest() override { GlobalManager::Instance.Reset(); }
    static engine::HostOptions WithUIAndAudio() {
        engine::HostOptions o = WithUI();
        o.audio = true;
        return o;
    }

    // Taps the centre of the object's rectangle on screen, so the tap goes through the real layout
    // and input path. A missing name ends only this helper, and the test carries on with the
    // failure recorded.
    void TapOn(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        ASSERT_NE(o, nullptr) << name;
        Tap(o->GetComponent<engine::RectTransform>()->ScreenRect().Center());
    }
    // An object that does not exist counts as not visible, so a false result does not tell a
    // missing object from a hidden one.
    bool Visible(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        return o && o->GetComponent<engine::UIElement>()->IsVisible();
    }

    LevelManager* levels = nullptr;
};

TEST_F(ShippedUITest, SettingsPanelSwitchesMusicAndSound) {
    ASSERT_NE(levels, nullptr);
    // Checked before the first tap: copying the shipped templates and loading the scene must not
    // log a single error.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    GameSettingsManager* settings = GameSettingsManager::Instance.Get();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->musicManager.Get(), nullptr);
    EXPECT_FALSE(Visible("Settings Button"));

    levels->OnLoadEnd.Invoke();
    Step(0.5f);
    ASSERT_TRUE(Visible("Settings Button"));
    // The button pauses the game; the menu's settings button opens the panel.
    TapOn("Settings Button");
    // Each screen gets half a second to appear before something on it is tapped.
    Step(0.5f);
    ASSERT_TRUE(Visible("Pause Menu"));
    TapOn("Open Settings Button");
    Step(0.5f);
    ASSERT_TRUE(Visible("Settings Panel"));
    EXPECT_EQ(settings->musicLabel->Text(), "Music: On");

    TapOn("Music Button");
    EXPECT_FALSE(settings->musicManager->isOn);
    // Read with a default of 1, so a 0 can only come from a value that the tap stored.
    EXPECT_EQ(Store::GetInt(SaveKeys::MusicState, 1), 0);
    EXPECT_EQ(settings->musicLabel->Text(), "Music: Off");
    TapOn("Sound Button");
    EXPECT_EQ(Store::GetInt(SaveKeys::SFXState, 1), 0);
    EXPECT_EQ(settings->sfxLabel->Text(), "Sound: Off");

    // The panel is still open here, and the start of a load has to take away both it and the
    // button.
    levels->OnLoadStart.Invoke();
    Step(0.5f);
    EXPECT_FALSE(testsupport::FindAny(World(), "Settings Button")->ActiveSelf());
    EXPECT_FALSE(testsupport::FindAny(World(), "Settings Panel")->ActiveSelf());
}

TEST_F(ShippedUITest, StarTapRatesAndThanksPopupClosesWithItsButton) {
    ASSERT_NE(levels, nullptr);
    levels->OnLevelStart.Invoke(2);
    Step(0.5f);
    ASSERT_TRUE(Visible("Rating Popup"));
    TapOn("Star Button 3");
    EXPECT_FALSE(Visible("Rating Popup"));
    EXPECT_EQ(Store::GetInt(SaveKeys::PlayerRatedTheGame, 0), 1);
    // The expected text stops before the package id, which comes from the shipped template.
    EXPECT_EQ(log.Count(engine::LogLevel::Information, "Would open https://vacuumvalley.game/store/details?id="), 1);
    std::string lit;
    // The star buttons stay active as tap targets; what lights up is the child named "Star" under
    // each of them.
    for (int k = 1; k <= 5; ++k)
        lit += testsupport::FindAny(World(), "Star Button " + std::to_string(k))->FindChild("Star")->ActiveSelf() ? '*' : '.';
    EXPECT_EQ(lit, "***..");
    Step(0.5f);
    ASSERT_TRUE(Visible("Thanks For Rating"));
    TapOn("OK Button");
    Step(0.5f);
    EXPECT_FALSE(testsupport::FindAny(World(), "Thanks For Rating")->ActiveSelf());

    // The tap above stored the rating, so at the next start only the thanks popup is due and comes
    // up without a wait.
    Store::SetInt(SaveKeys::ThanksForPlayingPopup, 1);
    levels->OnLevelStart.Invoke(3);
    Step(0.5f);
    EXPECT_FALSE(Visible("Rating Popup"));
    ASSERT_TRUE(Visible("Thanks Popup"));
    TapOn("Continue Button");
    Step(0.5f);
    EXPECT_FALSE(testsupport::FindAny(World(), "Thanks Popup")->ActiveSelf());
}

}  // namespace
}  // namespace game
