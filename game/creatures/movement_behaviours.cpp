/*
 * Works out where a creature's next leg of movement should end and exposes the tuning values to
 * the type registry. The idle behaviours step through fixed points or draw random stops, while the
 * alert ones draw candidates around a threat or a followed target and snap them to the nav mesh.
 * Nothing here moves the creature: the caller asks for a position and reports progress back
 * through UpdateLastPosition, GoToNextIndex and the target setters. The random searches are
 * bounded by an iteration count, so each has an answer ready for when no candidate fits.
 */
#include "game/creatures/movement_behaviours.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"

namespace game {

// The derived behaviours take these entries over through Base, so a field added here reaches all
// of them.
void MovementBehaviour::Describe(engine::TypeBuilder<MovementBehaviour>& type) {
    type.Event("OnDestinationSet", &MovementBehaviour::OnDestinationSet)
        .Event("OnDestinationReached", &MovementBehaviour::OnDestinationReached)
        .Event("OnWaitStart", &MovementBehaviour::OnWaitStart)
        .Event("OnWaitEnd", &MovementBehaviour::OnWaitEnd)
        .Field("movementSpeed", &MovementBehaviour::movementSpeed)
        .Field("turnSpeed", &MovementBehaviour::turnSpeed)
        .Field("movementBlend", &MovementBehaviour::movementBlend);
}

// Clears all four events whoever added the listeners, so code that still needs one has to add it
// again afterwards.
void MovementBehaviour::RemoveListeners() {
    OnDestinationSet.RemoveAllListeners();
    OnDestinationReached.RemoveAllListeners();
    OnWaitStart.RemoveAllListeners();
    OnWaitEnd.RemoveAllListeners();
}

void PatrolBehaviour::Describe(engine::TypeBuilder<PatrolBehaviour>& type) {
    type.Base<MovementBehaviour>().Field("patrolWaitTime", &PatrolBehaviour::patrolWaitTime);
}

void FixedPatrolBehaviour::Describe(engine::TypeBuilder<FixedPatrolBehaviour>& type) {
    type.Base<PatrolBehaviour>()
        .Field("patrolZone", &FixedPatrolBehaviour::patrolZone)
        .Field("currentPointIndex", &FixedPatrolBehaviour::currentPointIndex);
}

// Steps first and wraps after: with three points the index runs 0, 1, 2, 0. A missing or empty
// zone gives a count of 0, which puts the index back to 0, so an index of 0 does not prove that a
// point exists.
void FixedPatrolBehaviour::GoToNextIndex() {
    const FixedPatrolZone* zone = patrolZone.Get();
    const int count = zone ? static_cast<int>(zone->PatrolPoints().size()) : 0;
    ++currentPointIndex;
    if (currentPointIndex >= count) currentPointIndex = 0;
}

// LastPatrolPosition is left out because it is running state, not a setting.
void RandomPatrolBehaviour::Describe(engine::TypeBuilder<RandomPatrolBehaviour>& type) {
    type.Base<PatrolBehaviour>()
        .Field("patrolZone", &RandomPatrolBehaviour::patrolZone)
        .Field("maxSearchRange", &RandomPatrolBehaviour::maxSearchRange)
        .Field("minSearchRangePercentage", &RandomPatrolBehaviour::minSearchRangePercentage);
}

engine::vec3 RandomPatrolBehaviour::GoToRandomPointInZone() const {
    const RandomPatrolZone& zone = *patrolZone.Get();
    // A squared length below 1e-10 means within 0.00001 of the world origin, which stands for "no
    // leg finished yet". Until UpdateLastPosition is called with some other position, each call
    // draws from the whole zone around its centre.
    if (glm::dot(LastPatrolPosition, LastPatrolPosition) < 1e-10f)
        return zone.GetValidPosition(zone.Centre(), engine::Random::Range(0.0f, zone.zoneRange));
    // With the default settings the distance lies between 3 * 0.2 = 0.6 and 3.
    return zone.GetValidPosition(LastPatrolPosition, engine::Random::Range(MinSearchRange(), maxSearchRange));
}

void FleeBehaviour::Describe(engine::TypeBuilder<FleeBehaviour>& type) {
    type.Base<MovementBehaviour>()
        .Field("fleeZone", &FleeBehaviour::fleeZone)
        .Field("fleeMaxDistance", &FleeBehaviour::fleeMaxDistance)
        .Field("fleeDistanceMinPercentage", &FleeBehaviour::fleeDistanceMinPercentage)
        .Field("fleeMaxAngle", &FleeBehaviour::fleeMaxAngle)
        .Field("maxSearchIterationsCount", &FleeBehaviour::maxSearchIterationsCount)
        .Field("raycastCeilingOffset", &FleeBehaviour::raycastCeilingOffset);
}

// Remembers the object that carries the collider, not the collider itself; null clears the target.
void FleeBehaviour::SetFleeTarget(engine::Collider* collider) {
    fleeTarget = collider ? &collider->sceneObject : nullptr;
}

// Rotates about the vertical axis: a quarter turn (c = 0, s = 1) takes (0, 0, 1) to (1, 0, 0). The
// vector is normalised before its height is dropped, so a slope shortens the result: (0.6, 0.8, 0)
// turned by nothing gives (0.6, 0, 0).
engine::vec3 FleeBehaviour::GetRandomDirection(engine::vec3 from, engine::vec3 to) const {
    engine::vec3 d = to - from;
    const float length = glm::length(d);
    // When both points coincide there is no direction to normalise; zero avoids dividing by zero,
    // and the caller's candidate then falls on the creature's own position.
    d = length > 0.00001f ? d / length : engine::vec3(0);
    const float a = glm::radians(engine::Random::Range(-fleeMaxAngle, fleeMaxAngle));
    const float c = std::cos(a), s = std::sin(a);
    return {d.x * c + d.z * s, 0, d.z * c - d.x * s};
}

std::optional<engine::vec3> FleeBehaviour::GetValidFleePosition(engine::vec3 from, engine::vec3 current,
                                                                const engine::SceneObject& creature) {
    const FleeNavZone* zone = fleeZone.Get();
    for (int i = 0; i < maxSearchIterationsCount; ++i) {
        // Going from the threat to the creature and onwards is what makes the leg point away from
        // the threat.
        const engine::vec3 dir = GetRandomDirection(from, current);
        // With the defaults this is 5 * 0.2 = 1 up to 5, measured along a direction that may be
        // shorter than one.
        const float dist = engine::Random::Range(fleeMaxDistance * fleeDistanceMinPercentage, fleeMaxDistance);
        const engine::vec3 candidate(current.x + dir.x * dist, current.y, current.z + dir.z * dist);
        const auto walkable = engine::NavMesh::SamplePosition(candidate, raycastCeilingOffset);
        if (!walkable) continue;
        // With no zone there is no boundary to test, so the first walkable point wins.
        if (!zone) {
            // Said once per creature: the same authoring gap would otherwise be said every leg.
            if (!warnedNoZone)
                engine::Log::Warning(
                    "No Flee zone is assigned to this movement behaviour. As a result, the calculation will not "
                    "take one into consideration");
            warnedNoZone = true;
            return *walkable;
        }
        const engine::vec3 centre = zone->Centre();
        // Tests where the creature stands, not the candidate. Outside the zone the search is given
        // up and the creature is sent to the centre, which is not snapped to the nav mesh. This
        // warning has no once-only flag.
        if (glm::distance(current, centre) > zone->zoneRange) {
            engine::Log::Warning(
                "You are attempting to start the flee behaviour outside of the flee zone. This is not allowed! I "
                "will try to correct this, but no promises");
            return centre;
        }
        // A walkable point beyond the zone's edge uses up one try, and the loop draws again.
        if (glm::distance(*walkable, centre) < zone->zoneRange) return *walkable;
    }
    // The fallback keeps the creature's own height and has not been checked against the nav mesh.
    if (zone) return engine::vec3(zone->Centre().x, current.y, zone->Centre().z);
    if (!warnedNowhere)
        engine::Log::Warning("AI_Navigation on " + creature.Path() +
                             " finds no walkable point to flee to and has no flee zone to fall back on; it stands "
                             "where it is.");
    warnedNowhere = true;
    return std::nullopt;
}

void FollowPlayerBehaviour::Describe(engine::TypeBuilder<FollowPlayerBehaviour>& type) {
    type.Base<MovementBehaviour>()
        .Field("stoppingDistance", &FollowPlayerBehaviour::stoppingDistance)
        .Field("maxSearchIterationsCount", &FollowPlayerBehaviour::maxSearchIterationsCount)
        .Field("raycastCeilingOffset", &FollowPlayerBehaviour::raycastCeilingOffset);
}

void FollowPlayerBehaviour::SetFollowTarget(engine::Collider* collider) {
    followTarget = collider ? &collider->sceneObject : nullptr;
}

// Having no target counts as outside. A distance exactly equal to the radius is outside as well,
// which agrees with the strict test in GetValidFollowPosition.
bool FollowPlayerBehaviour::IsPlayerOutsideFollowRange(engine::vec3 position) const {
    const engine::SceneObject* target = followTarget.Get();
    if (!target) return true;
    return !(glm::distance(position, target->transform.Position()) < stoppingDistance.y);
}

engine::vec3 FollowPlayerBehaviour::GetValidFollowPosition(engine::vec3 current) const {
    const engine::vec3 target = followTarget.Get()->transform.Position();
    // Already close enough: answering the current position spares the search.
    if (glm::distance(current, target) < stoppingDistance.y) return current;
    for (int i = 0; i < maxSearchIterationsCount; ++i) {
        // The two offsets are drawn separately, so a candidate can be further off than
        // stoppingDistance.y. With limits 1 and 3, offsets of 3 and 3 lie about 4.24 away on level
        // ground, while 1 and 2 lie about 2.24 away. That is why the snapped point is measured
        // again below.
        const engine::vec3 candidate(target.x + engine::Random::Range(stoppingDistance.x, stoppingDistance.y),
                                     current.y,
                                     target.z + engine::Random::Range(stoppingDistance.x, stoppingDistance.y));
        const auto walkable = engine::NavMesh::SamplePosition(candidate, raycastCeilingOffset);
        if (walkable && glm::distance(*walkable, target) < stoppingDistance.y) return *walkable;
    }
    // After the last failed try the answer is the target's own spot at the creature's height, not
    // snapped to the nav mesh.
    return {target.x, current.y, target.z};
}

}  // namespace game
