#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class SceneObject;
class UIElement;
}  // namespace engine

namespace game {

class LevelManager;

// Asks the player to rate the game at every level start from the second level on, until a
// rating is given; a rating opens the game's store page with the desktop's opener. The popup
// and the thanks that follows a rating go through the popup queue: one at a time, modal. The
// stars light up to the one under the pointer.
class RatingPopupHandler : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RatingPopupHandler>& type);

    engine::Ref<engine::UIElement> ratingUIE;                // designer-set
    engine::Ref<engine::UIElement> thanksForRatingUIE;       // designer-set, may be empty
    std::vector<engine::Ref<engine::SceneObject>> startsList;  // designer-set: star images, first first
    // The game's package identifier in the app store; the rating link is built from it.
    std::string storePackageId = "com.vacuumvalley.game";
    // The store page's address for desktops, before the package identifier.
    std::string storePageAddress = "https://vacuumvalley.game/store/details?id=";
    engine::Ref<LevelManager> levelManager;  // taken at start

    // The number of stars given, 1 to the number of star images (bound to the star buttons).
    void Rate(int rating);
    void HideRatingPup();
    // Lights the first `count` stars while the pointer is over the count-th (0: none).
    void HighlightStars(int count);
    // The store's page of the game, or empty when the package identifier or the address is
    // unusable.
    std::string StoreLink() const;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevelStart(int level);
    void ShowStars(int count);
};

}  // namespace game
