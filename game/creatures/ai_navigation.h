#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/creatures/movement_behaviours.h"

namespace game {

class AI_Controller;

// Walks a creature over the walkable surface with its navigation agent: one leg at a time to a
// destination picked by the behaviour of its awareness state, with the arrival, the wait and the
// next leg chained through the behaviour's events. AI_Controller says which state it is in.
class AI_Navigation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<AI_Navigation>& type);

    RandomPatrolBehaviour randomPatrol;
    FixedPatrolBehaviour fixedPatrol;
    FleeBehaviour fleeBehaviour;
    FollowPlayerBehaviour followPlayerBehaviour;
    IdleMovementBehaviour idleMovement = IdleMovementBehaviour::FixedPatrol;
    AlertMovementBehaviour alertMovement = AlertMovementBehaviour::Flee;
    engine::Ref<engine::NavMeshAgent> agent;  // else the agent on this object

    FleeBehaviour& Flee_B() { return fleeBehaviour; }
    FollowPlayerBehaviour& Follow_B() { return followPlayerBehaviour; }
    AlertMovementBehaviour AlertMovement() const { return alertMovement; }
    bool IsPaused() const { return paused; }
    // "Move Blend" the next blend starts from and the one it goes to.
    float CurrentMovementBlend() const { return currentMovementBlend; }
    float TargetMovementBlend() const { return targetMovementBlend; }

    // Takes the agent and wires the behaviours' events; starts no movement.
    void InitializeNav(AI_Controller& controller);
    void StartIdleMovement();
    void StartAlertMovement();
    // The agent brakes and stands on its path, and arrivals and waits hold, until resumed.
    void PauseNav(bool value);
    void StopNav();
    void UpdateCurrentMovementBlend() { currentMovementBlend = targetMovementBlend; }

protected:
    void OnDisable() override;

private:
    void StartFixedPatrolRoute();
    void StartRandomPatrolRoute();
    void StartFlee();
    void StartFollowPlayer();
    void UpdateRandomPatrolLastPosition();
    void GoToNextPatrolPoint() { fixedPatrol.GoToNextIndex(); }
    void RemoveListeners();
    void StandStill();
    void WireStartMovementBlend(MovementBehaviour& behaviour);
    void StartLeg(MovementBehaviour& behaviour, engine::vec3 destination, float waitAfter);
    bool HasArrived() const;
    // One line per creature and kind of fault (a bit of `warned`); the creature then stands.
    void Report(uint8_t fault, const std::string& why);

    engine::Routine GoToDestination(MovementBehaviour& behaviour, engine::vec3 destination, float waitAfter,
                                    uint32_t leg);
    engine::Routine WaitAfterDestinationReached(MovementBehaviour& behaviour, float seconds);
    engine::Routine FollowingPlayer(uint32_t leg);
    engine::Routine WaitingForSurface(uint32_t leg);

    engine::Ref<AI_Controller> controller;
    engine::RoutineHandle movementRoutine;
    engine::RoutineHandle waitRoutine;
    // Bumped by every new leg, so a leg replaced from inside one of its own events stops there.
    uint32_t legCount = 0;
    bool paused = false;
    bool idleBroken = false;  // an authoring fault keeps the idle movement from starting
    uint8_t warned = 0;       // faults already reported, one bit each
    float currentMovementBlend = 0;
    float targetMovementBlend = 0;
};

}  // namespace game
