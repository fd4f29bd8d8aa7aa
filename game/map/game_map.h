#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class UIElement;
class UIImage;
}  // namespace engine

namespace game {

class LevelTrigger;

// The overview map shown at a level's end: the landmarks reached so far, the player's icon
// travelling while the dotted path fills towards the next landmark, the next landmark appearing,
// and then the level completing. Input and the settings button stay off throughout.
class GameMap : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GameMap>& type);

    engine::Ref<LevelTrigger> levelTrigger;               // designer-set
    engine::Ref<engine::UIImage> pathIMG;                 // designer-set, filled image
    engine::Ref<engine::UIElement> mapUIE;                // designer-set
    engine::Ref<engine::UIElement> playerIconUIE;         // designer-set
    engine::Ref<engine::UIElement> nextLandMark;          // designer-set
    std::vector<engine::Ref<engine::UIElement>> previousLandMarks;  // designer-set
    engine::Ref<engine::Animator> cloudsAnimator;         // designer-set, may be empty
    engine::Ref<engine::Animator> playerIconAnimator;     // designer-set, may be empty
    std::string animationTrigger = "Travel";              // designer-set
    float lineStartValue = 0;                             // designer-set, 0..1
    float lineEndValue = 1;                               // designer-set, 0..1
    float lineDelay = 0.3f;                               // designer-set, seconds
    float delayBeforeStart = 0.5f;                        // designer-set, seconds
    float delayAfterEnd = 1;                              // designer-set, seconds
    float playerIconAnimationDuration = 3;                // designer-set, seconds

    void ShowMap();
    bool IsShowing() const { return showing; }

protected:
    void OnDisable() override;

private:
    engine::Routine ShowingMap();
    void SetAnimators(bool enabled);
    void SetFill(float value);
    void Completing();

    engine::RoutineHandle showingMap;
    bool showing = false;
    bool completed = false;
};

}  // namespace game
