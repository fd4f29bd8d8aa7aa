/*
 * Turns the chosen idle or alert behaviour into a chain of legs for the navigation agent.
 * InitializeNav wires the events, StartIdleMovement or StartAlertMovement begins the first leg,
 * and from then on an arrival or the end of a wait starts the next one through the listeners. A
 * leg compares its own number with `legCount` to learn that another has taken its place.
 * StandStill and StopNav end the chain, while `paused` only holds it. Legs set the two blend
 * values as they start and end, and AI_Controller reads them for the walk animation.
 */
#include "game/creatures/ai_navigation.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "game/creatures/ai_controller.h"

namespace game {

namespace {
// Faults reported once per creature.
enum Fault : uint8_t {
    // Powers of two, so that all the faults fit side by side in the one byte of `warned`.
    kNoAgent = 1,
    kNoFixedZone = 2,
    kNoRandomZone = 4,
    kNoPatrolPoint = 8,
    kRefused = 16,
    kNoTarget = 32,
};
}  // namespace

void AI_Navigation::Describe(engine::TypeBuilder<AI_Navigation>& type) {
    engine::RegisterEnum<IdleMovementBehaviour>({{"FixedPatrol", IdleMovementBehaviour::FixedPatrol},
                                                 {"RandomPatrol", IdleMovementBehaviour::RandomPatrol},
                                                 {"None", IdleMovementBehaviour::None}});
    engine::RegisterEnum<AlertMovementBehaviour>({{"Flee", AlertMovementBehaviour::Flee},
                                                  {"FollowPlayer", AlertMovementBehaviour::FollowPlayer},
                                                  {"None", AlertMovementBehaviour::None}});
    type.Field("randomPatrol", &AI_Navigation::randomPatrol)
        .Field("fixedPatrol", &AI_Navigation::fixedPatrol)
        .Field("fleeBehaviour", &AI_Navigation::fleeBehaviour)
        .Field("followPlayerBehaviour", &AI_Navigation::followPlayerBehaviour)
        .Field("idleMovement", &AI_Navigation::idleMovement)
        .Field("alertMovement", &AI_Navigation::alertMovement)
        .Field("agent", &AI_Navigation::agent)
        .Method("StartIdleMovement", &AI_Navigation::StartIdleMovement)
        .Method("StartAlertMovement", &AI_Navigation::StartAlertMovement)
        .Method("PauseNav", &AI_Navigation::PauseNav)
        .Method("StopNav", &AI_Navigation::StopNav)
        .Method("UpdateCurrentMovementBlend", &AI_Navigation::UpdateCurrentMovementBlend);
}

// Example: a missing agent (1) and a refused destination (16) make `warned` 17; a second refusal
// finds 17 & 16 set and logs nothing.
void AI_Navigation::Report(uint8_t fault, const std::string& why) {
    if (!(warned & fault)) engine::Log::Warning("AI_Navigation on " + sceneObject.Path() + " " + why);
    warned |= fault;
}

// Blends on both events because the target changes on both: up to the behaviour's own value when a
// leg sets out, down to 0 when it arrives.
void AI_Navigation::WireStartMovementBlend(MovementBehaviour& behaviour) {
    AI_Controller* c = controller.Get();
    if (!c) return;
    behaviour.OnDestinationSet.AddListener(c, &AI_Controller::StartMovementBlend);
    behaviour.OnDestinationReached.AddListener(c, &AI_Controller::StartMovementBlend);
}

void AI_Navigation::InitializeNav(AI_Controller& owner) {
    // Wired afresh: a controller switched off and on again while this component stayed on
    // would otherwise chain every leg twice.
    RemoveListeners();
    controller = &owner;
    if (!agent) agent = sceneObject.GetComponent<engine::NavMeshAgent>();
    if (!agent) Report(kNoAgent, "has no NavMeshAgent; the creature stands.");
    // StopNav leaves the agent stopped, so a restart has to release it.
    PauseNav(false);
    currentMovementBlend = 0;
    // Cleared on each start, so a zone assigned since the last one is taken up.
    idleBroken = false;

    switch (idleMovement) {
        case IdleMovementBehaviour::RandomPatrol:
            if (!randomPatrol.patrolZone) {
                Report(kNoRandomZone, "has a random patrol without a patrol zone; the creature stands.");
                idleBroken = true;
                break;
            }
            // One patrol round runs: leg, OnDestinationReached, wait, OnWaitEnd, next leg. The
            // position is handed over on arrival, before the next point is picked.
            randomPatrol.OnDestinationReached.AddListener(this, &AI_Navigation::UpdateRandomPatrolLastPosition);
            randomPatrol.OnWaitEnd.AddListener(this, &AI_Navigation::StartRandomPatrolRoute);
            WireStartMovementBlend(randomPatrol);
            break;
        case IdleMovementBehaviour::FixedPatrol: {
            FixedPatrolZone* zone = fixedPatrol.patrolZone.Get();
            if (!zone) {
                Report(kNoFixedZone, "has a fixed patrol without a patrol zone; the creature stands.");
                idleBroken = true;
                break;
            }
            if (zone->PatrolPoints().empty()) zone->InitializePatrolPath();
            // A path with a single point gets no chain: the creature walks there once and stays.
            // With more points the index moves on at arrival and the next leg starts when the wait
            // ends, so that leg already reads the new index.
            if (zone->PatrolPoints().size() > 1) {
                fixedPatrol.currentPointIndex = 0;
                fixedPatrol.OnDestinationReached.AddListener(this, &AI_Navigation::GoToNextPatrolPoint);
                fixedPatrol.OnWaitEnd.AddListener(this, &AI_Navigation::StartFixedPatrolRoute);
            }
            WireStartMovementBlend(fixedPatrol);
            break;
        }
        case IdleMovementBehaviour::None: break;
    }

    switch (alertMovement) {
        case AlertMovementBehaviour::Flee:
            // Flee and follow chain on from the arrival itself, not from OnWaitEnd, so there is no
            // rest between their legs.
            fleeBehaviour.OnDestinationReached.AddListener(this, &AI_Navigation::StartFlee);
            WireStartMovementBlend(fleeBehaviour);
            break;
        case AlertMovementBehaviour::FollowPlayer:
            followPlayerBehaviour.OnDestinationReached.AddListener(this, &AI_Navigation::StartFollowPlayer);
            WireStartMovementBlend(followPlayerBehaviour);
            break;
        case AlertMovementBehaviour::None: break;
    }
}

// A creature with no usable idle movement must still be stopped here, since it may be coming back
// from an alert leg.
void AI_Navigation::StartIdleMovement() {
    if (idleBroken || idleMovement == IdleMovementBehaviour::None) {
        StandStill();
        return;
    }
    switch (idleMovement) {
        case IdleMovementBehaviour::FixedPatrol: StartFixedPatrolRoute(); break;
        case IdleMovementBehaviour::RandomPatrol: StartRandomPatrolRoute(); break;
        case IdleMovementBehaviour::None: break;
    }
}

void AI_Navigation::StandStill() {
    // A flee or follow leg would otherwise chain on through its own arrivals while calm.
    StopRoutine(movementRoutine);
    StopRoutine(waitRoutine);
    // Gives any leg still running a number that no longer matches, so it ends at its next check
    // instead of going on.
    ++legCount;
    if (engine::NavMeshAgent* a = agent.Get(); a && a->HasPath()) a->ResetPath();
    // Already standing with no blend under way, so there is nothing to fade out.
    if (targetMovementBlend == 0 && currentMovementBlend == 0) return;
    // The fade starts from the value the walk was heading for: with a target of 1 it becomes 1 to
    // 0.
    currentMovementBlend = targetMovementBlend;
    targetMovementBlend = 0;
    if (AI_Controller* c = controller.Get()) c->StartMovementBlend();
}

void AI_Navigation::StartAlertMovement() {
    switch (alertMovement) {
        case AlertMovementBehaviour::FollowPlayer: StartFollowPlayer(); break;
        case AlertMovementBehaviour::Flee: StartFlee(); break;
        case AlertMovementBehaviour::None: break;
    }
}

void AI_Navigation::PauseNav(bool value) {
    paused = value;
    if (engine::NavMeshAgent* a = agent.Get()) a->SetIsStopped(value);
}

// The pause stays on until InitializeNav lifts it, and the listeners are gone too, so movement has
// to be started again through InitializeNav.
void AI_Navigation::StopNav() {
    PauseNav(true);
    StopRoutine(movementRoutine);
    StopRoutine(waitRoutine);
    RemoveListeners();
}

void AI_Navigation::OnDisable() { RemoveListeners(); }

// Picks what to clear by the present `idleMovement` and `alertMovement`, so both must still hold
// the values InitializeNav wired with.
void AI_Navigation::RemoveListeners() {
    switch (idleMovement) {
        case IdleMovementBehaviour::FixedPatrol: fixedPatrol.RemoveListeners(); break;
        case IdleMovementBehaviour::RandomPatrol: randomPatrol.RemoveListeners(); break;
        case IdleMovementBehaviour::None: break;
    }
    switch (alertMovement) {
        case AlertMovementBehaviour::Flee: fleeBehaviour.RemoveListeners(); break;
        case AlertMovementBehaviour::FollowPlayer: followPlayerBehaviour.RemoveListeners(); break;
        case AlertMovementBehaviour::None: break;
    }
}

void AI_Navigation::UpdateRandomPatrolLastPosition() { randomPatrol.UpdateLastPosition(transform.Position()); }

// Replaces the running leg. If leg 4 raises an event whose listener starts leg 5, leg 4 then
// compares 4 with 5 and ends. The destination is taken by value because the routine outlives this
// call.
void AI_Navigation::StartLeg(MovementBehaviour& behaviour, engine::vec3 destination, float waitAfter) {
    StopRoutine(movementRoutine);
    movementRoutine = StartRoutine(GoToDestination(behaviour, destination, waitAfter, ++legCount));
}

void AI_Navigation::StartFixedPatrolRoute() {
    const FixedPatrolZone* zone = fixedPatrol.patrolZone.Get();
    if (!zone) return;
    const auto& points = zone->PatrolPoints();
    // An index outside the list starts over: with 3 points, index 3 becomes 0.
    if (fixedPatrol.currentPointIndex < 0 || fixedPatrol.currentPointIndex >= static_cast<int>(points.size()))
        fixedPatrol.currentPointIndex = 0;
    const engine::SceneObject* point =
        points.empty() ? nullptr : points[static_cast<size_t>(fixedPatrol.currentPointIndex)].Get();
    // Reached for an empty path as well as for a point whose object is gone.
    if (!point) {
        StopRoutine(movementRoutine);
        Report(kNoPatrolPoint, "has a patrol point that is missing from the level; the creature stands.");
        return;
    }
    StartLeg(fixedPatrol, point->transform.Position(), fixedPatrol.patrolWaitTime);
}

void AI_Navigation::StartRandomPatrolRoute() {
    if (!randomPatrol.patrolZone) return;
    if (!engine::NavMesh::IsBuilt()) {
        // Enabled in a level whose walkable surface is not baked yet: nothing to pick from.
        StopRoutine(movementRoutine);
        movementRoutine = StartRoutine(WaitingForSurface(++legCount));
        return;
    }
    StartLeg(randomPatrol, randomPatrol.GoToRandomPointInZone(), randomPatrol.patrolWaitTime);
}

engine::Routine AI_Navigation::WaitingForSurface(uint32_t leg) {
    co_await engine::Until([] { return engine::NavMesh::IsBuilt(); });
    // An alert or a stop during the wait has raised `legCount`, and the patrol must not take over
    // from it.
    if (leg == legCount) StartRandomPatrolRoute();
}

void AI_Navigation::StartFlee() {
    const engine::SceneObject* threat = fleeBehaviour.FleeTarget();
    if (!threat) {
        Report(kNoTarget, "has nothing to flee from; the creature stands.");
        StandStill();
        return;
    }
    const auto destination =
        fleeBehaviour.GetValidFleePosition(threat->transform.Position(), transform.Position(), sceneObject);
    // With nowhere valid to run the chain ends here, and it takes another StartAlertMovement to
    // flee again.
    if (!destination) {
        StandStill();
        return;
    }
    StartLeg(fleeBehaviour, *destination, 0);
}

void AI_Navigation::StartFollowPlayer() {
    StopRoutine(movementRoutine);
    movementRoutine = StartRoutine(FollowingPlayer(++legCount));
}

// Being within the stopping distance is not enough while the agent still moves along a path: at
// 0.4 from the goal with a stopping distance of 0.5, the leg ends only once the velocity is zero.
// A paused creature never counts as arrived, though it stands still.
bool AI_Navigation::HasArrived() const {
    if (paused) return false;
    const engine::NavMeshAgent* a = agent.Get();
    if (!a || a->PathPending()) return false;
    return a->RemainingDistance() <= a->stoppingDistance && (!a->HasPath() || a->Velocity() == engine::vec3(0));
}

// Runs one leg from setting out to the end of its wait. `behaviour` is held by reference across
// frames, so it must be a member of this component and not a temporary.
engine::Routine AI_Navigation::GoToDestination(MovementBehaviour& behaviour, engine::vec3 destination,
                                               float waitAfter, uint32_t leg) {
    StopRoutine(waitRoutine);
    engine::NavMeshAgent* a = agent.Get();
    if (!a) co_return;
    a->speed = behaviour.movementSpeed;
    a->angularSpeed = behaviour.turnSpeed;
    if (!a->SetDestination(destination)) {
        // Off the walkable surface, or the creature is: going on would only retry every frame.
        Report(kRefused, "finds nothing walkable near its destination; the creature stands.");
        StandStill();
        co_return;
    }
    targetMovementBlend = behaviour.movementBlend;
    behaviour.OnDestinationSet.Invoke();
    // A listener of OnDestinationSet may have started another leg; waiting on would then take that
    // leg's arrival for this one's.
    if (leg != legCount) co_return;
    // The frame is awaited even after arrival, so a leg whose goal is already reached still takes
    // one frame. Flee legs that chain without a wait thus cannot spin within a single frame.
    for (bool arrived = false; !arrived;) {
        arrived = HasArrived();
        co_await engine::NextFrame();
    }
    // The arrival's blend runs from the walking value down to 0. Without a wait the next leg finds
    // the current value still at walking level, so it does not start from a standstill.
    currentMovementBlend = targetMovementBlend;
    targetMovementBlend = 0;
    behaviour.OnDestinationReached.Invoke();
    if (waitAfter > 0) {
        // A leg started by one of the arrival's listeners has stopped the wait already.
        if (leg != legCount) co_return;
        StopRoutine(waitRoutine);
        waitRoutine = StartRoutine(WaitAfterDestinationReached(behaviour, waitAfter));
    } else {
        behaviour.OnWaitEnd.Invoke();
    }
}

engine::Routine AI_Navigation::WaitAfterDestinationReached(MovementBehaviour& behaviour, float seconds) {
    behaviour.OnWaitStart.Invoke();
    for (float timer = 0; timer < seconds;) {
        co_await engine::NextFrame();
        if (!paused) timer += engine::Time::DeltaTime();
    }
    // The arrival's blend moves the current value only when it finishes. If the wait was shorter
    // than the blend, it would still be at walking level, so it is set to standing here.
    currentMovementBlend = 0;
    behaviour.OnWaitEnd.Invoke();
}

// Follows until close enough, then raises OnDestinationReached, which starts the next follow leg.
// That makes following an endless series of legs, ended by StandStill, StopNav or a new leg.
engine::Routine AI_Navigation::FollowingPlayer(uint32_t leg) {
    StopRoutine(waitRoutine);
    FollowPlayerBehaviour& follow = followPlayerBehaviour;
    engine::NavMeshAgent* a = agent.Get();
    const engine::SceneObject* target = follow.FollowTarget();
    if (!a || !target) {
        if (a) Report(kNoTarget, "has no one to follow; the creature stands.");
        StandStill();
        co_return;
    }
    const float radius = follow.stoppingDistance.y;
    // Near enough already: the frame passes before the arrival is raised, since the arrival starts
    // this routine again and would otherwise do so without end in one frame.
    if (glm::distance(transform.Position(), target->transform.Position()) <= radius) {
        co_await engine::NextFrame();
    } else {
        a->speed = follow.movementSpeed;
        a->angularSpeed = follow.turnSpeed;
        targetMovementBlend = follow.movementBlend;
        engine::vec3 destination = follow.GetValidFollowPosition(transform.Position());
        // A spot the agent refuses leaves it without a path: the next frame counts as arrival
        // and the follow starts over from where the player is then.
        if (!a->SetDestination(destination)) Report(kRefused, "finds nothing walkable near the player to walk to.");
        follow.OnDestinationSet.Invoke();
        if (leg != legCount) co_return;
        for (bool arrived = false; !arrived;) {
            // Fetched again each frame because the target can disappear between two frames.
            target = follow.FollowTarget();
            if (!target) break;  // gone: the next follow leg reports it and stands
            if (!paused && !a->PathPending()) {
                if (a->RemainingDistance() <= a->stoppingDistance) {
                    arrived = !a->HasPath() || a->Velocity() == engine::vec3(0);
                } else if (glm::distance(destination, target->transform.Position()) > radius) {
                    destination = follow.GetValidFollowPosition(transform.Position());
                    a->SetDestination(destination);
                }
            }
            co_await engine::NextFrame();
        }
    }
    currentMovementBlend = targetMovementBlend;
    targetMovementBlend = 0;
    follow.OnDestinationReached.Invoke();
}

}  // namespace game
