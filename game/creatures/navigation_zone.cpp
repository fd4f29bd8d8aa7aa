/*
 * Describes the zones creatures walk in and supplies the points inside them. A random patrol asks
 * RandomPatrolZone for a stop, which is drawn around an origin, pulled back into the sphere and
 * snapped to the nav mesh. A fixed patrol reads a list of points that InitializePatrolPath fills
 * in when the level supplied none, so that call has to come before the tour is read.
 */
#include "game/creatures/navigation_zone.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/reflect/type_registry.h"

namespace game {

void NavigationZone::Describe(engine::TypeBuilder<NavigationZone>& type) {
    type.Field("raycastCeilingOffset", &NavigationZone::raycastCeilingOffset);
}

void RadialNavZone::Describe(engine::TypeBuilder<RadialNavZone>& type) {
    type.Base<NavigationZone>()
        .Field("zoneRange", &RadialNavZone::zoneRange)
        .Field("maxSearchIterationsCount", &RadialNavZone::maxSearchIterationsCount)
        .Field("gizmosEnabled", &RadialNavZone::gizmosEnabled)
        .Field("gridPointSpacingX", &RadialNavZone::gridPointSpacingX)
        .Field("gridPointSpacingZ", &RadialNavZone::gridPointSpacingZ)
        .Field("randPointRadius", &RadialNavZone::randPointRadius)
        .Field("gridPointRadius", &RadialNavZone::gridPointRadius)
        .Field("zoneColor", &RadialNavZone::zoneColor)
        .Field("raycastCeilingColor", &RadialNavZone::raycastCeilingColor)
        .Field("gridPointColor", &RadialNavZone::gridPointColor);
}

void RandomPatrolZone::Describe(engine::TypeBuilder<RandomPatrolZone>& type) { type.Base<RadialNavZone>(); }

void FleeNavZone::Describe(engine::TypeBuilder<FleeNavZone>& type) { type.Base<RadialNavZone>(); }

engine::vec3 RandomPatrolZone::GetValidPosition(engine::vec3 origin, float distance) const {
    const engine::vec3 centre = Centre();
    // A negative range would flip the clamped offset to the far side of the centre, and would let
    // a zero length reach the division below.
    const float range = std::max(zoneRange, 0.0f);
    for (int i = 0; i < maxSearchIterationsCount; ++i) {
        engine::vec2 d = engine::Random::InsideUnitCircle();
        const float length = glm::length(d);
        // Normalising puts the candidate the full distance away, where the raw sample would land
        // anywhere within it. A sample too short to normalise leaves the candidate at the origin.
        d = length > 0.00001f ? d / length : engine::vec2(0);
        const engine::vec3 p(origin.x + d.x * distance, origin.y, origin.z + d.y * distance);
        engine::vec3 v = p - centre;
        const float out = glm::length(v);
        // Pulls an outside point back along the line to the centre: with a range of 10 and a
        // length of 12.5 the offset is scaled by 0.8. Height counts in that length too. Since
        // range is at least 0, the divisor is above zero here.
        if (out > range) v = v / out * range;
        // The zone limit was applied before snapping; the nav mesh point is returned without a
        // second test.
        if (auto hit = engine::NavMesh::SamplePosition(centre + v, raycastCeilingOffset)) return *hit;
    }
    // Also reached at once when maxSearchIterationsCount is zero or less.
    engine::Log::Error("Failed to find a valid position on the navmesh after " +
                       std::to_string(maxSearchIterationsCount) +
                       " search iterations!\nReturning transform.position instead");
    return centre;
}

void FixedPatrolZone::Describe(engine::TypeBuilder<FixedPatrolZone>& type) {
    type.Base<NavigationZone>()
        .Field("patrolPoints", &FixedPatrolZone::patrolPoints)
        .Field("gizmosEnabled", &FixedPatrolZone::gizmosEnabled)
        .Field("patrolPointNodeColor", &FixedPatrolZone::patrolPointNodeColor)
        .Field("patrolPointPathColor", &FixedPatrolZone::patrolPointPathColor)
        .Field("raycastCeilingColor", &FixedPatrolZone::raycastCeilingColor)
        .Field("patrolPointRadius", &FixedPatrolZone::patrolPointRadius)
        .Method("InitializePatrolPath", &FixedPatrolZone::InitializePatrolPath);
}

// Does nothing once the list has entries, so authored points win and repeated calls are harmless.
// For the same reason, children added after the first call are not picked up.
void FixedPatrolZone::InitializePatrolPath() {
    if (!patrolPoints.empty()) return;
    const auto& children = sceneObject.Children();
    if (children.empty()) {
        // A zone without children becomes a tour of one stop, so the list is not left empty.
        patrolPoints.emplace_back(&sceneObject);
        return;
    }
    patrolPoints.reserve(children.size());
    for (const auto& child : children) patrolPoints.emplace_back(child.get());
}

}  // namespace game
