/*
 * Checks the popup that thanks the player after the last level, which depends on one stored flag.
 * Finishing the cycle sets the flag, the next level start shows the popup and clears it, and later
 * starts stay quiet. Each test calls Build before StartLevel, because StartLevel raises its event
 * on the level manager that Build looked up.
 */
#include "game/ui/thanks_for_playing_popup.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Store;

class ThanksPopupTest : public testsupport::WorldTest {
protected:
    void Build() {
        LoadSceneText(R"({ "objects": [
            { "id": "levels", "name": "Levels", "components": [ { "type": "LevelManager" } ] },
            { "name": "Thanks", "components": [ { "type": "ThanksForPlayingPopup",
                "thanksDemoPopup": "#popup:UIElement" } ] },
            { "id": "popup", "name": "Popup", "active": false, "components": [ { "type": "UIElement" } ] } ] })");
        levels = testsupport::FindAny(World(), "Levels")->GetComponent<LevelManager>();
        handler = testsupport::FindAny(World(), "Thanks")->GetComponent<ThanksForPlayingPopup>();
        popup = testsupport::FindAny(World(), "Popup")->GetComponent<engine::UIElement>();
    }
    // The half second lets the popup appear before the caller checks it.
    void StartLevel(int level) {
        levels->OnLevelStart.Invoke(level);
        Step(0.5f);
    }

    LevelManager* levels = nullptr;
    ThanksForPlayingPopup* handler = nullptr;
    engine::UIElement* popup = nullptr;
};

TEST_F(ThanksPopupTest, ShowsOnceAtTheStartAfterTheCycleWasFinished) {
    Build();
    // A start with no flag stored, to show that the level number alone does not bring up the
    // popup.
    StartLevel(5);
    EXPECT_FALSE(popup->IsVisible());
    // What the level manager does when the last level is finished.
    levels->ResetCycle();
    StartLevel(6);
    EXPECT_TRUE(popup->IsVisible());
    // The flag is already 0 while the popup is still open, so it would not return even if the
    // player never closed it. The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Store::GetInt(SaveKeys::ThanksForPlayingPopup, -1), 0);
    handler->HidePup();
    Step(1.0f);
    EXPECT_FALSE(popup->sceneObject.ActiveSelf());
    StartLevel(7);
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(ThanksPopupTest, OnlyAFlagOfOneShowsThePopup) {
    struct Case {
        int flag;  // -1: absent
        bool shows;
    };
    // Only exactly 1 counts; 2 and -5 are not taken as true.
    const Case cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {-5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag);
        Store::DeleteAll();
        // -1 leaves the key absent, and reading it back with a default of -1 then gives the same
        // number as the case.
        if (c.flag != -1) Store::SetInt(SaveKeys::ThanksForPlayingPopup, c.flag);
        Build();
        StartLevel(3);
        EXPECT_EQ(popup->IsVisible(), c.shows);
        // A value it does not act on is left as it was.
        EXPECT_EQ(Store::GetInt(SaveKeys::ThanksForPlayingPopup, -1), c.shows ? 0 : c.flag);
    }
}

}  // namespace
}  // namespace game
