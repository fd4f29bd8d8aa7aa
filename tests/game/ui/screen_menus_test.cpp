// The popup queue, the pause menu and the picture quality, driven by keys and level starts.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_element_group.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/player/input_manager.h"
#include "game/ui/game_settings_manager.h"
#include "game/ui/graphics_quality.h"
#include "game/ui/pause_menu.h"
#include "game/ui/popup_queue.h"
#include "game/ui/rating_popup_handler.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/find_any.h"
#include "tests/support/probe.h"

namespace game {
namespace {

using engine::Application;
using engine::Store;

// Counts one tick for each half second of game time and never ends by itself. It keeps a reference
// to the counter, so the counter must live as long as the routine runs.
engine::Routine Ticking(int& ticks) {
    for (;;) {
        co_await engine::Wait(0.5f);
        ++ticks;
    }
}

// A playable level (build index 3) with the level manager and its loading screen, the popup
// queue and pause menu, the settings panel, the rating and thanks popups, and a stick.
class ScreenMenusTest : public testsupport::UITest {
protected:
    // The store is emptied before each test because a rating flag left in it would keep the rating
    // popup from showing, and a stored picture quality would be read back.
    ScreenMenusTest() : UITest(WithRender()) {
        Application::SetHeadless(true);
        Store::DeleteAll();
    }
    // Static because it supplies the base class argument, before this object exists. Rendering is
    // switched on for the picture quality tests, which need Host().Render().
    static engine::HostOptions WithRender() {
        engine::HostOptions o = WithUI();
        o.render = true;
        return o;
    }

    void Build(int buildIndex = 3) {
        // The menu, the panel and both popups run on unscaled time, since they have to animate
        // while the pause holds the time scale at zero. The level manager is given the loading
        // group, which one test shows and hides by hand.
        WriteAsset("scenes/level.json", R"({ "objects": [
            { "name": "Levels", "components": [ { "type": "LevelManager", "loadingScreenUIEG": "#loading:UIElementGroup" } ] },
            { "id": "loading", "name": "Loading", "active": false, "components": [ { "type": "UIElementGroup" } ] },
            { "name": "Menus", "components": [ { "type": "PopupQueue" }, { "type": "PauseMenu", "menuUIE": "#menu:UIElement" } ] },
            { "id": "menu", "name": "Menu", "active": false, "components": [ { "type": "UIElement", "unscaledTime": true } ] },
            { "name": "Settings", "components": [ { "type": "GameSettingsManager", "settingsBtnUIE": "#button:UIElement",
                "settingsPanelUIE": "#panel:UIElement" } ] },
            { "id": "button", "name": "Button", "components": [ { "type": "UIElement" } ] },
            { "id": "panel", "name": "Panel", "active": false, "components": [ { "type": "UIElement", "unscaledTime": true } ] },
            { "name": "Rating", "components": [ { "type": "RatingPopupHandler", "ratingUIE": "#ratingPopup:UIElement" } ] },
            { "id": "ratingPopup", "name": "Rating Popup", "active": false, "components": [ { "type": "UIElement", "unscaledTime": true } ] },
            { "name": "Thanks", "components": [ { "type": "ThanksForPlayingPopup", "thanksDemoPopup": "#thanksPopup:UIElement" } ] },
            { "id": "thanksPopup", "name": "Thanks Popup", "active": false, "components": [ { "type": "UIElement", "unscaledTime": true } ] },
            { "name": "Input", "components": [ { "type": "InputManager", "joystick": "#stick:FloatingJoystick", "currentMoveInput": "UI_Joystick" } ] },
            { "id": "stick", "name": "Stick", "components": [ { "type": "RectTransform" }, { "type": "FloatingJoystick" } ] },
            { "name": "Ticker", "components": [ { "type": "Probe", "logUpdates": false } ] } ] })");
        ASSERT_TRUE(scenes->LoadSceneFile("scenes/level.json", buildIndex));
        // One frame runs before the singletons are looked up, so a test starts from a scene that
        // has been through an update.
        Frame();
        levels = LevelManager::Instance.Get();
        popups = PopupQueue::Instance.Get();
        menu = PauseMenu::Instance.Get();
        // On failure this only leaves Build; the test itself would go on with the null pointer.
        ASSERT_TRUE(levels && popups && menu);
    }
    engine::UIElement* Element(const std::string& name) {
        return testsupport::FindAny(World(), name)->GetComponent<engine::UIElement>();
    }
    // One frame passes with the key down and one with it up, so a second Press of the same key
    // counts as a new press and not as a key still held.
    void Press(const std::string& key) {
        script.PressKey(key);
        Frame();
        script.ReleaseKey(key);
        Frame();
    }

    LevelManager* levels = nullptr;
    PopupQueue* popups = nullptr;
    PauseMenu* menu = nullptr;
};

TEST_F(ScreenMenusTest, RatingAndThanksAskedAtOneStartShowOneAfterTheOther) {
    Build();
    // With this flag at 1 and no rating stored, the start of level 2 makes both handlers ask for
    // their popup in the same event.
    Store::SetInt(SaveKeys::ThanksForPlayingPopup, 1);
    levels->OnLevelStart.Invoke(2);
    Step(0.5f);
    engine::UIElement* rating = Element("Rating Popup");
    engine::UIElement* thanks = Element("Thanks Popup");
    EXPECT_TRUE(rating->IsVisible());
    EXPECT_FALSE(thanks->IsVisible());
    EXPECT_EQ(popups->Current(), rating);
    // The popup on screen is not counted as waiting, so two requests leave one.
    EXPECT_EQ(popups->Waiting(), 1u);
    EXPECT_TRUE(Application::IsPaused(Application::PauseReason::Popup));

    // Closed with its own button: the second follows once the first has gone, and the game stays
    // still in between.
    RatingPopupHandler* handler = testsupport::FindAny(World(), "Rating")->GetComponent<RatingPopupHandler>();
    // The handler hides its popup without telling the queue through the test, so the queue has to
    // find out that its current popup is gone.
    handler->HideRatingPup();
    Frame();
    // After a single frame the first popup is still on its way out. The second must not overlap
    // it, and the pause must not drop in the gap, or the game would move for a moment.
    EXPECT_FALSE(thanks->IsVisible());
    EXPECT_TRUE(Application::IsPaused());
    Step(0.5f);
    EXPECT_FALSE(rating->sceneObject.ActiveSelf());
    EXPECT_TRUE(thanks->IsVisible());
    EXPECT_EQ(popups->Current(), thanks);

    thanks->Hide();
    Step(0.5f);
    EXPECT_EQ(popups->Current(), nullptr);
    EXPECT_FALSE(Application::IsPaused());
    // The time scale has to be back at 1 and not merely the pause flag cleared, or the game would
    // stand still with nothing on screen.
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(ScreenMenusTest, EscapeClosesThePopupOnScreenAndOnlyThat) {
    Build();
    levels->OnLevelStart.Invoke(2);
    Step(0.5f);
    engine::UIElement* rating = Element("Rating Popup");
    ASSERT_TRUE(rating->IsVisible());
    // Both the queue and the pause menu react to this key, so one press could close the popup and
    // open the menu in its place.
    Press("escape");
    EXPECT_FALSE(rating->IsVisible());
    // The same Escape did not open the pause menu behind it.
    EXPECT_FALSE(menu->IsPaused());
    Step(0.5f);
    EXPECT_FALSE(Application::IsPaused());
    // A popup asked for again returns; one already waiting is not asked for twice.
    PopupQueue::Request(rating);
    PopupQueue::Request(rating);
    Step(0.5f);
    EXPECT_TRUE(rating->IsVisible());
    // Two requests made one entry, and that one is now on screen; a duplicate would still be
    // waiting and leave 1 here.
    EXPECT_EQ(popups->Waiting(), 0u);
}

TEST_F(ScreenMenusTest, PopupsWaitForTheLoadingScreenToGo) {
    Build();
    auto* loading = testsupport::FindAny(World(), "Loading")->GetComponent<engine::UIElementGroup>();
    // The group is shown by hand, with no load running, so the loading screen alone is what holds
    // the popup back.
    loading->Show(true);
    PopupQueue::Request(Element("Thanks Popup"));
    Step(0.5f);
    EXPECT_FALSE(Element("Thanks Popup")->IsVisible());
    // The pause belongs to a popup on screen and not to one that waits, so game time goes on under
    // the loading screen.
    EXPECT_FALSE(Application::IsPaused());
    loading->Hide(true);
    Step(0.5f);
    EXPECT_TRUE(Element("Thanks Popup")->IsVisible());
}

TEST_F(ScreenMenusTest, PauseStopsTheClockRoutinesAndInputUntilResumed) {
    Build();
    int ticks = 0;
    auto* ticker = testsupport::FindAny(World(), "Ticker")->GetComponent<testsupport::Probe>();
    ticker->StartRoutine(Ticking(ticks));
    InputManager* input = InputManager::Instance.Get();
    ASSERT_NE(input, nullptr);
    // Waits end at 0.5 and 1.0 seconds, which makes two ticks; the extra 0.1 keeps the check clear
    // of the moment of a tick.
    Step(1.1f);
    EXPECT_EQ(ticks, 2);
    ASSERT_TRUE(input->InputEnabled());

    Press("escape");
    ASSERT_TRUE(menu->IsPaused());
    EXPECT_TRUE(Element("Menu")->IsVisible());
    const double stopped = engine::Time::Now();
    // Many frames are run so that even a small advance per frame, or a routine that still counts,
    // would show.
    for (int i = 0; i < 120; ++i) Frame();
    // Compared exactly, because a stopped clock must return the very same value and not one that
    // is merely close.
    EXPECT_EQ(engine::Time::Now(), stopped);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(input->InputEnabled());
    // The menu's own animation runs on regardless.
    EXPECT_FALSE(Element("Menu")->IsAnimating());

    Press("escape");
    EXPECT_FALSE(menu->IsPaused());
    // The routine goes on from where it stopped. One more second takes the clock from about 1.1 to
    // about 2.1, past the waits ending at 1.5 and 2.0, so the count goes from 2 to 4.
    Step(1.0f);
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(input->InputEnabled());
}

// The window going to the back and the menu are separate reasons: input comes back only when
// both are gone, and the clock's own scale is given back after the menu.
TEST_F(ScreenMenusTest, PausesForTheBackgroundAndTheMenuEndOnlyWhenBothHave) {
    Build();
    InputManager* input = InputManager::Instance.Get();
    // A scale other than 1 shows whether the menu gives back the value it found or just sets the
    // usual one.
    engine::Time::SetTimeScale(0.5f);
    Host().SetPaused(true);
    EXPECT_FALSE(input->InputEnabled());
    // Pausing the host blocks input but leaves the scale alone; only the menu sets it to zero.
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    menu->Pause();
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Host().SetPaused(false);
    // The background reason has ended but the menu still holds its own, so input must not return
    // yet.
    EXPECT_FALSE(input->InputEnabled());
    EXPECT_TRUE(Application::IsPaused());
    menu->Resume();
    EXPECT_TRUE(input->InputEnabled());
    EXPECT_FALSE(Application::IsPaused());
    EXPECT_EQ(engine::Time::TimeScale(), 0.5f);
    // The scale is set through a static call and not through the scene, so the test puts it back
    // itself.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(ScreenMenusTest, EscapeClosesTheSettingsPanelBeforeResuming) {
    Build();
    GameSettingsManager* settings = GameSettingsManager::Instance.Get();
    // With a pause menu in the scene the button opens that menu, and the panel is then reached
    // from it through OpenSettings.
    settings->PressSettingsButton();
    ASSERT_TRUE(menu->IsPaused());
    menu->OpenSettings();
    ASSERT_TRUE(settings->IsSettingsPanelOpen());
    Press("escape");
    EXPECT_FALSE(settings->IsSettingsPanelOpen());
    // One Escape goes back one step only: from the panel to the menu, with the game still paused.
    EXPECT_TRUE(menu->IsPaused());
    // The same button resumes when the menu is already open.
    settings->PressSettingsButton();
    EXPECT_FALSE(menu->IsPaused());
    // A load closes the menu and lets the game go on.
    menu->Pause();
    levels->OnLoadStart.Invoke();
    EXPECT_FALSE(menu->IsPaused());
    EXPECT_FALSE(Application::IsPaused());
}

TEST_F(ScreenMenusTest, ThereIsNoPauseOutsideTheLevelsOrUnderAPopup) {
    // Index 1 is below the first playable one, so Escape has nothing to pause.
    Build(1);
    Press("escape");
    EXPECT_FALSE(menu->IsPaused());
    Build(3);
    // Level 2 with no rating stored brings up the rating popup, which is what makes the Pause call
    // below have no effect.
    levels->OnLevelStart.Invoke(2);
    Step(0.5f);
    menu->Pause();
    EXPECT_FALSE(menu->IsPaused());
    EXPECT_FALSE(Element("Menu")->IsVisible());
}

TEST_F(ScreenMenusTest, QuitWritesTheStoreAndEndsTheRun) {
    Build();
    Store::SetInt("SOMETHING_PLAYED", 3);
    // Makes sure there is something left to write, since otherwise the check after Quit would pass
    // without a save.
    ASSERT_TRUE(Store::Instance().HasPendingChanges());
    menu->Quit();
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_TRUE(Application::QuitRequested());
    // The quit request is static and would outlast this test, so it is cleared here.
    Application::ResetQuit();
}

TEST_F(ScreenMenusTest, PictureQualityIsStoredAndReadBackByTheNextRun) {
    Build();
    // Loaded as a scene of its own because the scene from Build has no GraphicsQuality component.
    WriteAsset("scenes/quality.json", R"({ "objects": [ { "name": "Quality", "components": [ { "type": "GraphicsQuality" } ] } ] })");
    ASSERT_TRUE(scenes->LoadSceneFile("scenes/quality.json", 3));
    Frame();
    engine::RenderSystem* render = Host().Render();
    ASSERT_NE(render, nullptr);
    // Never stored and headless: medium, nothing measured or stored.
    GraphicsQuality* quality = GraphicsQuality::Instance.Get();
    EXPECT_EQ(quality->Current(), engine::QualityLevel::Medium);
    EXPECT_FALSE(quality->IsMeasuring());
    EXPECT_FALSE(Store::HasKey(SaveKeys::GraphicsQualityKey()));

    // One step up from medium. The stored numbers are 0 for low, 1 for medium and 2 for high, so 2
    // is expected, written to the store at once.
    quality->CycleQuality();
    EXPECT_EQ(Store::GetInt(SaveKeys::GraphicsQualityKey(), -1), 2);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    EXPECT_EQ(render->Backend().Quality(), engine::RenderQuality::For(engine::QualityLevel::High));

    // The renderer is put back to default settings, so the check after the reload proves that the
    // stored level was applied again and did not simply remain.
    render->SetQuality({});
    ASSERT_TRUE(scenes->LoadSceneFile("scenes/quality.json", 3));
    Frame();
    EXPECT_EQ(GraphicsQuality::Instance->Current(), engine::QualityLevel::High);
    EXPECT_EQ(render->Backend().Quality(), engine::RenderQuality::For(engine::QualityLevel::High));

    // A stored value out of range is said once and replaced by medium.
    Store::SetInt(SaveKeys::GraphicsQualityKey(), 7);
    log.Clear();
    ASSERT_TRUE(scenes->LoadSceneFile("scenes/quality.json", 3));
    Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "picture quality 7"), 1);
    EXPECT_EQ(GraphicsQuality::Instance->Current(), engine::QualityLevel::Medium);
    // The bad 7 has been overwritten by 1, so a further run would find a valid value.
    EXPECT_EQ(Store::GetInt(SaveKeys::GraphicsQualityKey(), -1), 1);
}

TEST_F(ScreenMenusTest, TheFirstRunInAWindowSettlesOnWhatItsFramesAfford) {
    struct Case {
        double frameSeconds;
        int stored;
    };
    // Slow frames step down to low; fast ones try high and keep it; middling ones stay.
    const Case cases[] = {{0.030, 0}, {0.012, 1}, {0.004, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameSeconds * 1e3 << " ms a frame");
        // The choice stored by the case before would otherwise be read back, and nothing would be
        // measured.
        Store::DeleteAll();
        // Measuring is skipped when headless, so this must be off before the scene is loaded.
        Application::SetHeadless(false);
        WriteAsset("scenes/quality.json", R"({ "objects": [ { "name": "Quality", "components": [ { "type": "GraphicsQuality" } ] } ] })");
        ASSERT_TRUE(scenes->LoadSceneFile("scenes/quality.json", 3));
        Frame();
        GraphicsQuality* quality = GraphicsQuality::Instance.Get();
        ASSERT_TRUE(quality->IsMeasuring());
        // The limit of 1000 frames turns a measurement that never finishes into a failed check
        // below instead of an endless loop.
        for (int i = 0; i < 1000 && quality->IsMeasuring(); ++i) {
            // The step given to the world is 1/60 of a second in all three cases; only the
            // reported work time differs, so the level chosen must come from that report.
            Application::ReportFrameWork(c.frameSeconds);
            World().Frame(1.0f / 60.0f);
        }
        Application::SetHeadless(true);
        EXPECT_FALSE(quality->IsMeasuring());
        EXPECT_EQ(Store::GetInt(SaveKeys::GraphicsQualityKey(), -1), c.stored);
        EXPECT_EQ(static_cast<int>(quality->Current()), c.stored);
    }
}

}  // namespace
}  // namespace game
