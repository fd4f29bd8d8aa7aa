#pragma once
#include <cstdint>
#include <optional>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/creatures/navigation_zone.h"

namespace engine {
class Collider;
}  // namespace engine

namespace game {

enum class IdleMovementBehaviour : uint8_t { FixedPatrol = 0, RandomPatrol = 1, None = 2 };
enum class AlertMovementBehaviour : uint8_t { Flee = 0, FollowPlayer = 1, None = 2 };

// How a creature moves in one awareness state: its pace, its turn rate and how far its walk
// animation blends in. The events chain one leg of movement to the next (AI_Navigation wires
// them); designers may bind more.
struct MovementBehaviour {
    static void Describe(engine::TypeBuilder<MovementBehaviour>& type);

    engine::Event<> OnDestinationSet;
    engine::Event<> OnDestinationReached;
    engine::Event<> OnWaitStart;
    engine::Event<> OnWaitEnd;  // at once when there is no wait

    float movementSpeed = 3.5f;  // m/s
    float turnSpeed = 120;       // degrees/s
    float movementBlend = 0.5f;  // "Move Blend" while walking

    float MovementSpeed() const { return movementSpeed; }
    float TurnSpeed() const { return turnSpeed; }
    float MovementBlend() const { return movementBlend; }
    // The listeners added in code; the ones bound in the level stay.
    void RemoveListeners();
};

struct PatrolBehaviour : MovementBehaviour {
    static void Describe(engine::TypeBuilder<PatrolBehaviour>& type);

    float patrolWaitTime = 2;  // seconds at each patrol stop
    float PatrolWaitTime() const { return patrolWaitTime; }
};

// Walks the points of a fixed patrol zone in order, round and round.
struct FixedPatrolBehaviour : PatrolBehaviour {
    static void Describe(engine::TypeBuilder<FixedPatrolBehaviour>& type);

    engine::Ref<FixedPatrolZone> patrolZone;
    int currentPointIndex = 0;

    FixedPatrolZone* PatrolZone() const { return patrolZone.Get(); }
    int CurrentPointIndex() const { return currentPointIndex; }
    void GoToNextIndex();
    void ResetIndex() { currentPointIndex = 0; }
};

// Wanders from stop to stop inside a random patrol zone, each stop near the last.
struct RandomPatrolBehaviour : PatrolBehaviour {
    static void Describe(engine::TypeBuilder<RandomPatrolBehaviour>& type);

    engine::Ref<RandomPatrolZone> patrolZone;
    float maxSearchRange = 3;
    float minSearchRangePercentage = 0.2f;
    engine::vec3 LastPatrolPosition{0};  // where the last patrol leg ended; zero before the first

    RandomPatrolZone* PatrolZone() const { return patrolZone.Get(); }
    float MaxSearchRange() const { return maxSearchRange; }
    float MinSearchRange() const { return maxSearchRange * minSearchRangePercentage; }
    void UpdateLastPosition(engine::vec3 position) { LastPatrolPosition = position; }
    // The first leg goes anywhere in the zone; later ones stay near the last stop. Needs a zone.
    engine::vec3 GoToRandomPointInZone() const;
};

// Runs from a threat in legs pointing roughly away from it, inside an optional flee zone.
struct FleeBehaviour : MovementBehaviour {
    static void Describe(engine::TypeBuilder<FleeBehaviour>& type);

    engine::Ref<FleeNavZone> fleeZone;  // may be empty
    float fleeMaxDistance = 5;
    float fleeDistanceMinPercentage = 0.2f;
    float fleeMaxAngle = 90;  // degrees either side of straight away
    int maxSearchIterationsCount = 30;
    float raycastCeilingOffset = 6;

    engine::SceneObject* FleeTarget() const { return fleeTarget.Get(); }
    void SetFleeTarget(engine::Collider* collider);
    // Straight from `from` towards `to`, flattened, turned by a random angle within the limit.
    engine::vec3 GetRandomDirection(engine::vec3 from, engine::vec3 to) const;
    // The end of the next leg away from `from` for a creature at `current`. Nothing when no
    // walkable point turned up and there is no zone to fall back on; `creature` is named in the
    // one line logged about it.
    std::optional<engine::vec3> GetValidFleePosition(engine::vec3 from, engine::vec3 current,
                                                     const engine::SceneObject& creature);

private:
    engine::Ref<engine::SceneObject> fleeTarget;
    bool warnedNoZone = false;
    bool warnedNowhere = false;
};

// Keeps near the player: picks a walkable spot within the follow radius of the target.
struct FollowPlayerBehaviour : MovementBehaviour {
    static void Describe(engine::TypeBuilder<FollowPlayerBehaviour>& type);

    // y: the follow radius around the target; x to y: the range of the offsets of a new spot.
    engine::vec2 stoppingDistance{0};
    int maxSearchIterationsCount = 30;
    float raycastCeilingOffset = 6;

    engine::SceneObject* FollowTarget() const { return followTarget.Get(); }
    void SetFollowTarget(engine::Collider* collider);
    float GetFollowStoppingDistance() const { return stoppingDistance.y; }
    bool IsPlayerOutsideFollowRange(engine::vec3 position) const;
    // Needs a target.
    engine::vec3 GetValidFollowPosition(engine::vec3 current) const;

private:
    engine::Ref<engine::SceneObject> followTarget;
};

}  // namespace game
