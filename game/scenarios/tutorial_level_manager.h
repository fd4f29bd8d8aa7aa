#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class UIElement;
}

namespace game {

class AI_Controller;
class MovablePlatform;
class RigidPlayerController;
class WaitAtPointBehaviour;

// The tutorial level's script: the movement hint at the start, the character walking itself
// onto the boat at the end, the boat leaving, and the wipe of the tutorial's progress before the
// first themed level. The level's events call its operations: the boarding volume
// AutoMoveCharacterToBoat, the character's arrival on board MoveBoat, the boat's arrival
// LoadFirstLevel.
class TutorialLevelManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TutorialLevelManager>& type);

    engine::Ref<AI_Controller>
        playerAIController;                     // designer-set: the character's creature controller
    engine::Ref<MovablePlatform> boat;          // designer-set
    engine::Ref<RigidPlayerController> player;  // designer-set; else the level's player
    engine::Ref<engine::UIElement> movementTutorialUIE;  // designer-set
    engine::Ref<engine::UIElement> blackFadingUIE;       // designer-set
    // Designer-set: the spot on deck the character hops to from the pier before the boat leaves
    // (the walkable surface ends at the pier: a boat is no ground to bake).
    engine::Ref<engine::SceneObject> boatSeat;
    float boardingDuration = 0.5f;  // designer-set, seconds
    bool tutorialActive = false;

    void FinishedTutorial();
    void LoadFirstLevel();
    void MoveBoat();
    void AutoMoveCharacterToBoat();

    bool IsBoarding() const { return boarding; }
    bool IsLeaving() const { return leaving; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    RigidPlayerController* Player();
    WaitAtPointBehaviour* Walker() const;
    void DismissMovementHint();
    engine::Routine Boarding();

    bool boarding = false;
    bool sailing = false;
    bool leaving = false;
};

}  // namespace game
