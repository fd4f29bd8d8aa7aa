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
// rating is given; a rating opens the game's page in the device's app store.
class RatingPopupHandler : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RatingPopupHandler>& type);

    engine::Ref<engine::UIElement> ratingUIE;                // designer-set
    engine::Ref<engine::UIElement> thanksForRatingUIE;       // designer-set, may be empty
    std::vector<engine::Ref<engine::SceneObject>> startsList;  // designer-set: star images, first first
    // The game's package identifier in the app store; the rating link is built from it.
    std::string storePackageId = "com.vacuumvalley.game";
    engine::Ref<LevelManager> levelManager;  // taken at start

    // The number of stars given, 1 to the number of star images (bound to the star buttons).
    void Rate(int rating);
    void HideRatingPup();
    // The store's page of the game, or empty when the package identifier is unusable.
    std::string StoreLink() const;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevelStart(int level);
    void ShowStars(int count);
};

}  // namespace game
