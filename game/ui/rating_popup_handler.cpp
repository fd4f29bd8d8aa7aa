/*
 * Asks for a rating at level starts until the stored PlayerRatedTheGame value is set, and turns a
 * chosen star into a visit to the store page. OnStart subscribes to the level manager,
 * OnLevelStart checks the stored value and requests the popup, and Rate hides it, stores the
 * value, opens the link and requests the thanks. HighlightStars and Rate work on the same star
 * images: both limit the count to the list and hand it to ShowStars.
 */
#include "game/ui/rating_popup_handler.h"

#include <algorithm>
#include <cctype>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/ui/popup_queue.h"

namespace game {

void RatingPopupHandler::Describe(engine::TypeBuilder<RatingPopupHandler>& type) {
    type.Field("ratingUIE", &RatingPopupHandler::ratingUIE)
        .Field("thanksForRatingUIE", &RatingPopupHandler::thanksForRatingUIE)
        .Field("startsList", &RatingPopupHandler::startsList)
        .Field("storePackageId", &RatingPopupHandler::storePackageId)
        .Field("storePageAddress", &RatingPopupHandler::storePageAddress)
        .Method("Rate", &RatingPopupHandler::Rate)
        .Method("HideRatingPup", &RatingPopupHandler::HideRatingPup)
        .Method("HighlightStars", &RatingPopupHandler::HighlightStars);
}

void RatingPopupHandler::OnStart() {
    // Kept so that OnDestroy unsubscribes from this same manager, even if Instance has changed by
    // then.
    levelManager = LevelManager::Instance;
    if (LevelManager* levels = levelManager.Get())
        levels->OnLevelStart.AddListener(this, &RatingPopupHandler::OnLevelStart);
    else
        engine::Log::Warning("RatingPopupHandler found no level manager; the rating popup will not show.");
}

void RatingPopupHandler::OnDestroy() {
    if (LevelManager* levels = levelManager.Get())
        levels->OnLevelStart.RemoveListener(this, &RatingPopupHandler::OnLevelStart);
}

void RatingPopupHandler::OnLevelStart(int level) {
    if (level <= 1 || engine::Store::GetInt(SaveKeys::PlayerRatedTheGame, 0) != 0) return;
    // The star objects keep their last highlight, so a popup dismissed without a rating has to be
    // darkened before it returns.
    ShowStars(0);
    if (engine::UIElement* popup = ratingUIE.Get()) PopupQueue::Request(popup);
    else engine::Log::Warning("RatingPopupHandler on " + sceneObject.Path() + " has no rating popup.");
}

void RatingPopupHandler::ShowStars(int count) {
    // With five stars, a count of 3 activates indices 0 to 2 and deactivates 3 and 4. Empty
    // entries are skipped but still use up an index.
    for (size_t i = 0; i < startsList.size(); ++i)
        if (engine::SceneObject* star = startsList[i].Get())
            star->SetActive(static_cast<int>(i) < count);
}

void RatingPopupHandler::Rate(int rating) {
    const int stars = static_cast<int>(startsList.size());
    // A star button bound to a number beyond the stars lights them all rather than reading past
    // the list; the rating itself only decides how many stars light up.
    const int shown = std::clamp(rating, 0, stars);
    // With five stars a rating of 7 lights 5 and a rating of 0 lights none. Both are logged, and
    // both still count as rated below.
    if (rating < 1 || rating > stars)
        engine::Log::Warning("RatingPopupHandler was given a rating of " + std::to_string(rating) +
                             " for " + std::to_string(stars) + " stars; showing " +
                             std::to_string(shown) + ".");
    ShowStars(shown);
    if (engine::UIElement* popup = ratingUIE.Get()) popup->Hide(true);
    // Stored before the link is built, so the popup stops coming back even when no store page can
    // be opened.
    engine::Store::SetInt(SaveKeys::PlayerRatedTheGame, 1);
    const std::string link = StoreLink();
    if (link.empty())
        engine::Log::Warning("RatingPopupHandler has no usable store package identifier (\"" +
                             storePackageId + "\") or page address (\"" + storePageAddress +
                             "\"); the store page is not opened.");
    else
        engine::Application::OpenURL(link);
    if (engine::UIElement* thanks = thanksForRatingUIE.Get()) PopupQueue::Request(thanks);
}

void RatingPopupHandler::HighlightStars(int count) {
    // Only while asking: a given rating keeps its stars.
    const engine::UIElement* popup = ratingUIE.Get();
    if (!popup || !popup->IsVisible()) return;
    ShowStars(std::clamp(count, 0, static_cast<int>(startsList.size())));
}

void RatingPopupHandler::HideRatingPup() {
    if (engine::UIElement* popup = ratingUIE.Get()) popup->Hide();
}

std::string RatingPopupHandler::StoreLink() const {
    // A package identifier is dot-separated names of letters, digits and underscores; anything
    // else would change the meaning of the link.
    const std::string& id = storePackageId;
    // Refusing a leading dot here also protects the loop: `id[i - 1]` is read only when the
    // character is a dot, which index 0 then cannot be. For example, `a..b` fails at index 2,
    // where the dot follows another dot.
    bool ok = !id.empty() && id.front() != '.' && id.back() != '.';
    for (size_t i = 0; ok && i < id.size(); ++i) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold for non-ASCII bytes.
        const auto c = static_cast<unsigned char>(id[i]);
        ok = std::isalnum(c) || c == '_' || (c == '.' && id[i - 1] != '.');
    }
    if (!ok) return {};
    const std::string link = storePageAddress + id;
    // The address must start with exactly this lower-case scheme, and the joined link must also
    // pass the engine's check. An empty result makes Rate log a warning instead of opening
    // anything.
    return storePageAddress.starts_with("https://") && engine::Application::IsSafeLink(link) ? link : std::string();
}

}  // namespace game
