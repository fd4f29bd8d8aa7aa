/*
 * Runs a rating popup from level start to rating and checks the lit stars, the stored flag, the
 * log and the address opened. Build writes the scene text, loads it and fills the pointers;
 * StartLevel then raises the event that may show the popup, and Rate or HideRatingPup ends it. The
 * settings store and the log outlive a single Build, so tests that loop over cases delete the
 * store before building, and those that count log lines clear the log too.
 */
#include "game/ui/rating_popup_handler.h"

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

// A level manager and a rating popup with five stars, a thanks-for-rating panel and a chosen
// package identifier.
class RatingPopupTest : public testsupport::WorldTest {
protected:
    // In headless mode the application logs the address it would open, and StoreOpens counts those
    // log lines, so this has to be set before a test rates.
    RatingPopupTest() { engine::Application::SetHeadless(true); }

    // Without withThanks the handler's reference to the thanks panel is left out of the JSON, but
    // the panel object itself is still in the scene. The package id is pasted in as it is, so it
    // must not hold characters that JSON needs escaped.
    void Build(const std::string& packageId = "com.example.valley", bool withThanks = true) {
        std::string stars, starObjects;
        for (int k = 1; k <= 5; ++k) {
            // The ids have no space and serve the references, as in "#star2", while the names have
            // one, as in "Star 2", and serve FindAny. The comma goes before each entry but the
            // first; the star objects always start with one because they follow the thanks object.
            stars += std::string(k > 1 ? ", " : "") + "\"#star" + std::to_string(k) + "\"";
            starObjects += R"(, { "id": "star)" + std::to_string(k) + R"(", "name": "Star )" +
                           std::to_string(k) + R"(", "parent": "popup", "active": false })";
        }
        LoadSceneText(R"({ "objects": [
            { "id": "levels", "name": "Levels", "components": [ { "type": "LevelManager" } ] },
            { "id": "rating", "name": "Rating", "components": [ { "type": "RatingPopupHandler",
                "ratingUIE": "#popup:UIElement", "startsList": [)" + stars + R"(],)" +
                      (withThanks ? R"( "thanksForRatingUIE": "#thanks:UIElement",)" : "") +
                      R"( "storePackageId": ")" + packageId + R"(" } ] },
            { "id": "popup", "name": "Popup", "active": false, "components": [ { "type": "UIElement" } ] },
            { "id": "thanks", "name": "Thanks", "active": false, "components": [ { "type": "UIElement" } ] })" +
                      starObjects + R"( ] })");
        levels = testsupport::FindAny(World(), "Levels")->GetComponent<LevelManager>();
        handler = testsupport::FindAny(World(), "Rating")->GetComponent<RatingPopupHandler>();
        popup = testsupport::FindAny(World(), "Popup")->GetComponent<engine::UIElement>();
        thanks = testsupport::FindAny(World(), "Thanks")->GetComponent<engine::UIElement>();
    }
    void StartLevel(int level) {
        levels->OnLevelStart.Invoke(level);
        Step(0.5f);
    }
    // Position k in the text stands for star k, so a rating of 3 reads "***.." and a gap or a
    // wrong order would show.
    std::string LitStars() {
        std::string lit;
        for (int k = 1; k <= 5; ++k)
            lit += testsupport::FindAny(World(), "Star " + std::to_string(k))->ActiveSelf() ? '*' : '.';
        return lit;
    }
    // Counts since the log was last cleared, not since the last Build.
    int StoreOpens() const { return log.Count(LogLevel::Information, "Would open https://"); }

    LevelManager* levels = nullptr;
    RatingPopupHandler* handler = nullptr;
    engine::UIElement* popup = nullptr;
    engine::UIElement* thanks = nullptr;
};

TEST_F(RatingPopupTest, ShowsFromTheSecondLevelUntilThePlayerHasRated) {
    struct Case {
        int level;
        int storedFlag;  // -1: absent
        bool shows;
    };
    // Level 2 is the lowest that shows the popup; 0 and negative levels do not. A stored 0 acts
    // like no flag, while 3 blocks the popup just as 1 does.
    const Case cases[] = {{1, -1, false}, {0, -1, false}, {-3, -1, false}, {2, -1, true},
                          {7, -1, true},  {2, 0, true},   {2, 1, false},   {5, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", flag " << c.storedFlag);
        Store::DeleteAll();
        if (c.storedFlag >= 0) Store::SetInt(SaveKeys::PlayerRatedTheGame, c.storedFlag);
        Build();
        StartLevel(c.level);
        EXPECT_EQ(popup->IsVisible(), c.shows);
        EXPECT_EQ(popup->sceneObject.ActiveSelf(), c.shows);
    }
}

TEST_F(RatingPopupTest, ClosingDoesNotStopThePopupFromReturning) {
    Build();
    // Lit before the showing, so the five dots below prove that showing the popup puts old stars
    // out.
    testsupport::FindAny(World(), "Star 2")->SetActive(true);  // left over from an earlier showing
    StartLevel(2);
    ASSERT_TRUE(popup->IsVisible());
    EXPECT_EQ(LitStars(), ".....");
    handler->HideRatingPup();
    Step(1.0f);
    EXPECT_FALSE(popup->sceneObject.ActiveSelf());
    StartLevel(3);
    EXPECT_TRUE(popup->IsVisible());
    // Closing stores nothing, which is why the start of level 3 asks again.
    EXPECT_FALSE(Store::HasKey(SaveKeys::PlayerRatedTheGame));
}

TEST_F(RatingPopupTest, RatingLightsTheStarsStoresTheFlagAndOpensTheStoreOnce) {
    Build("com.example.valley");
    StartLevel(2);
    // No Step follows, so the checks below see the state that Rate itself leaves behind.
    handler->Rate(3);
    // Hidden at once, not after an animation.
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_FALSE(popup->sceneObject.ActiveSelf());
    EXPECT_EQ(LitStars(), "***..");
    EXPECT_EQ(Store::GetInt(SaveKeys::PlayerRatedTheGame, 0), 1);
    EXPECT_EQ(StoreOpens(), 1);
    EXPECT_EQ(engine::Application::LastOpenedURL(), "https://vacuumvalley.game/store/details?id=com.example.valley");
    EXPECT_TRUE(thanks->IsVisible());
    // Includes level 2 again, where the popup showed before: the flag holds for later starts
    // whatever their number.
    for (int level : {3, 4, 2}) {
        StartLevel(level);
        EXPECT_FALSE(popup->IsVisible()) << "level " << level;
    }
    EXPECT_EQ(StoreOpens(), 1);
}

TEST_F(RatingPopupTest, RatingOutsideTheStarsLightsWhatExistsAndStillCounts) {
    struct Case {
        int rating;
        std::string lit;
        int warnings;
    };
    // Ratings of 6 and 1000 light all five stars, 0 and -2 light none, and each of the four logs
    // one warning. The flag is stored and the store opened in all six cases.
    const Case cases[] = {{1, "*....", 0}, {5, "*****", 0}, {6, "*****", 1},
                          {1000, "*****", 1}, {0, ".....", 1}, {-2, ".....", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating);
        Store::DeleteAll();
        log.Clear();
        // Built without the thanks panel reference, so this also covers a handler that has none to
        // show after a rating.
        Build("com.example.valley", false);
        StartLevel(2);
        handler->Rate(c.rating);
        EXPECT_EQ(LitStars(), c.lit);
        EXPECT_EQ(log.Count(LogLevel::Warning, "rating of"), c.warnings);
        EXPECT_EQ(Store::GetInt(SaveKeys::PlayerRatedTheGame, 0), 1);
        EXPECT_EQ(StoreOpens(), 1);
        EXPECT_FALSE(popup->IsVisible());
    }
}

TEST_F(RatingPopupTest, OnlyAPlainPackageIdentifierBecomesAStoreLink) {
    struct Case {
        std::string id, link;
    };
    // The accepted ids are made of letters, digits, underscores and single dots between parts. An
    // ampersand would add a second parameter to the link; a space, a slash, an empty part or a
    // leading dot is refused as well, and a refused id gives an empty link.
    const Case cases[] = {
        {"com.example.valley", "https://vacuumvalley.game/store/details?id=com.example.valley"},
        {"a_b.C9", "https://vacuumvalley.game/store/details?id=a_b.C9"},
        {"", ""},
        {"com.example&referrer=x", ""},
        {"com.example valley", ""},
        {"com..example", ""},
        {".com.example", ""},
        {"com.example/../other", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id \"" + c.id + "\"");
        Store::DeleteAll();
        log.Clear();
        Build(c.id);
        // The link is asked for here and the game is rated afterwards, yet a bad id may give only
        // one warning in total.
        EXPECT_EQ(handler->StoreLink(), c.link);
        StartLevel(2);
        handler->Rate(2);
        // The rating is kept even when no page can be opened.
        EXPECT_EQ(Store::GetInt(SaveKeys::PlayerRatedTheGame, 0), 1);
        EXPECT_EQ(StoreOpens(), c.link.empty() ? 0 : 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "no usable store package identifier"),
                  c.link.empty() ? 1 : 0);
    }
}

TEST_F(RatingPopupTest, OnlyASecureStorePageAddressIsOpened) {
    struct Case {
        std::string address, link;
    };
    // The id stays the default one and is appended to the address. Only the first case has both
    // the https scheme and no quotation mark; the others give an empty link, as does an empty
    // address.
    const Case cases[] = {
        {"https://pages.example/app?id=", "https://pages.example/app?id=com.example.valley"},
        {"http://pages.example/app?id=", ""},
        {"file:///etc/passwd#", ""},
        {"https://pages.example/\"x\"?id=", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address \"" + c.address + "\"");
        Store::DeleteAll();
        Build();
        // Set after the scene has loaded, so StoreLink has to read the address when it is called.
        handler->storePageAddress = c.address;
        EXPECT_EQ(handler->StoreLink(), c.link);
    }
}

}  // namespace
}  // namespace game
