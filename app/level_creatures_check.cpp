/*
 * Tests creature positions against the navigation mesh, which must already be built for the world
 * passed in. CheckCreaturePlacement gathers radial zones, fixed patrol zones and waiting
 * behaviours, then judges them in that order. Patrol and waiting points share the OnSurface test,
 * radial centres use their own search distance, and waiting points must also be joined to their
 * creature by a complete path.
 */
#include "app/level_creatures_check.h"

#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "game/creatures/navigation_zone.h"
#include "game/creatures/wait_at_point_behaviour.h"

namespace app {

namespace {

using Kind = LevelIssue::Kind;

std::string Where(engine::vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

bool OnSurface(engine::vec3 point) {
    const auto hit = engine::NavMesh::SampleHit(point, kPlacementReach);
    // The sample already limits the distance in space to 1 m; this limits the part across the
    // ground to 0.5 m. A point 0.9 m straight above the floor passes, but one 0.8 m out from the
    // floor's edge does not.
    return hit && glm::distance(engine::vec2(hit->position.x, hit->position.z), engine::vec2(point.x, point.z)) <=
                      kPlacementAcross;
}

// The tour the zone walks once its creature starts: the authored points, else the children, else
// the zone itself.
std::vector<const engine::SceneObject*> Tour(const game::FixedPatrolZone& zone) {
    std::vector<const engine::SceneObject*> points;
    if (!zone.patrolPoints.empty()) {
        // Empty references are kept as null so that the caller can report the missing point
        // instead of silently shortening the tour.
        for (const auto& p : zone.patrolPoints) points.push_back(p.Get());
    } else if (zone.sceneObject.Children().empty()) {
        points.push_back(&zone.sceneObject);
    } else {
        for (const auto& child : zone.sceneObject.Children()) points.push_back(child.get());
    }
    return points;
}

}  // namespace

void CheckCreaturePlacement(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    std::vector<game::RadialNavZone*> radial;
    std::vector<game::FixedPatrolZone*> fixed;
    std::vector<game::WaitAtPointBehaviour*> waiters;
    world.FindAllOfType(radial, true);
    world.FindAllOfType(fixed, true);
    world.FindAllOfType(waiters, true);
    // A level without creatures needs no navigation mesh, so this must come before the test for
    // one.
    if (radial.empty() && fixed.empty() && waiters.empty()) return;
    auto report = [&](const engine::SceneObject& o, std::string detail) {
        issues.push_back({Kind::Placement, scene, o.Path(), std::move(detail)});
    };
    // Without a mesh every sample would fail, so one issue on the first creature component found
    // stands for them all.
    if (!engine::NavMesh::IsBuilt()) {
        const engine::Component* first = !radial.empty() ? static_cast<engine::Component*>(radial[0])
                                         : !fixed.empty() ? static_cast<engine::Component*>(fixed[0])
                                                          : static_cast<engine::Component*>(waiters[0]);
        report(first->sceneObject, "the level has creatures but no walkable surface for them");
        return;
    }

    for (const game::RadialNavZone* zone : radial) {
        const engine::vec3 centre = zone->Centre();
        // The zone's own raycastCeilingOffset is the search radius here, not kPlacementReach, so a
        // zone with a larger offset may have its centre further from the mesh.
        if (!engine::NavMesh::SamplePosition(centre, zone->raycastCeilingOffset))
            report(zone->sceneObject, "the zone's centre " + Where(centre) +
                                          " is off the walkable surface: nothing walkable within " +
                                          std::to_string(zone->raycastCeilingOffset).substr(0, 4) + " m");
    }
    for (const game::FixedPatrolZone* zone : fixed) {
        for (const engine::SceneObject* point : Tour(*zone)) {
            if (!point) {
                report(zone->sceneObject, "a patrol point is missing");
                continue;
            }
            if (!OnSurface(point->transform.Position()))
                report(*point, "patrol point " + Where(point->transform.Position()) + " is off the walkable surface");
        }
    }
    engine::NavMeshPath path;
    for (const game::WaitAtPointBehaviour* waiter : waiters) {
        const engine::SceneObject* spot = waiter->waitingPoint.Get();
        if (!spot) {
            report(waiter->sceneObject, "has no waiting point");
            continue;
        }
        const engine::vec3 at = spot->transform.Position();
        if (!OnSurface(at)) {
            report(*spot, "waiting point " + Where(at) + " is off the walkable surface");
            // Stopping here gives a misplaced point one issue, not a second one for the path that
            // cannot reach it.
            continue;
        }
        const engine::SceneObject* creature = waiter->aiTransform.Get();
        // With no creature to start from, the waiting point is judged by its position alone.
        if (!creature) continue;
        // A path that ends short of the point has a status other than Complete, so it is reported
        // just like no path at all. The path object is reused from one waiter to the next.
        if (!engine::NavMesh::CalculatePath(creature->transform.Position(), at, path) ||
            path.status != engine::NavPathStatus::Complete)
            report(*spot, "waiting point " + Where(at) + " cannot be walked to from " + creature->Path());
    }
}

}  // namespace app
