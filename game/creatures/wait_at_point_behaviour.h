#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class NavMeshAgent;
class SceneObject;
}  // namespace engine

namespace game {

// Takes a creature out of its own movement to an exact spot and facing: a waiting point's volume
// sends it (when it listens to them), a scenario walks it there by hand, or a saved game puts it
// there at once. It stays paused there; what resumes it is up to the scenario.
class WaitAtPointBehaviour : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<WaitAtPointBehaviour>& type);

    bool listensToTriggers = false;
    engine::Ref<engine::SceneObject> waitingPoint;  // the spot; its rotation is the final facing
    engine::Ref<engine::SceneObject> aiTransform;   // the creature moved and turned
    engine::Ref<engine::NavMeshAgent> navAgent;
    engine::Ref<engine::Animator> animator;
    float rotationToWaitingPointDirectionDuration = 0;  // seconds
    float goingToPointMovementBlend = 1;
    engine::Event<> onPointReached;
    engine::Event<> onRotationDone;

    void MoveToPoint();        // from waiting points: only when listening to them
    void ManualMoveToPoint();  // from scenarios
    void SnapToPoint();        // at once; later walks to the point are ignored
    void DisableNavAgent();
    // A walk to the point is under way, or the creature was put there.
    bool IsTriggered() const { return triggered; }

protected:
    void OnCreate() override;

private:
    void GoToPoint();
    void SetMoveBlend(float value);
    engine::Routine GoingToPoint();

    engine::RoutineHandle goingToPoint;
    int moveBlendHash = 0;
    bool triggered = false;
};

}  // namespace game
