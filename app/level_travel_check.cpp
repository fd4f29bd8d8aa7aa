/*
 * Finds the stations, balloons, mounts, horns and cart tracks of a loaded world and records their
 * faults as issues, in two passes. The first judges objects one by one: missing references, ground
 * under points, speeds and trip times. The second bakes a walkable surface and searches routes to
 * and from the player's start, so it needs a player in the snapshot and a bake that succeeded.
 * With or without that second pass, the last step edits the snapshot itself, turning Horn sources
 * that no mount walks to into plain objects.
 */
#include "app/level_travel_check.h"

#include <algorithm>

#include "app/level_travel.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/vcam/virtual_camera.h"
#include "game/common/custom_trigger.h"
#include "game/mounts/dino_horn_breaker.h"
#include "game/mounts/dino_mount.h"
#include "game/player/rigid_player_controller.h"
#include "game/travel/cart_track_follower.h"
#include "game/travel/fast_travel_air_balloon.h"
#include "game/travel/fast_travel_station.h"

namespace app {

namespace {

using engine::vec3;
using Kind = LevelIssue::Kind;

// Holds references, not copies: issues and edits to `level` land directly in the caller's objects,
// which must outlive this one.
class TravelCheck {
public:
    TravelCheck(engine::World& world, LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues)
        : world(world), level(level), scene(scene), issues(issues) {}

    void Run() {
        world.FindAllOfType(stations, true);
        world.FindAllOfType(balloons, true);
        world.FindAllOfType(mounts, true);
        world.FindAllOfType(horns, true);
        world.FindAllOfType(carts, true);
        // Leaves before the bake when there is nothing to judge. Horns are not asked about, since
        // Horn sources come only with a rideable mount.
        if (stations.empty() && balloons.empty() && mounts.empty() && carts.empty()) return;
        // Must come before the station and balloon checks, whose ground probes use these layers;
        // the baked surface uses them too, so both agree on what ground is.
        if (const auto* player = game::RigidPlayerController::Instance.Get()) groundLayers = player->groundLayers;
        for (const game::FastTravelStation* s : stations) CheckStation(*s);
        for (const game::FastTravelAirBalloon* b : balloons) CheckBalloon(*b);
        for (const game::DinoMount* m : mounts)
            if (std::string fault = MountFault(*m, horns); !fault.empty())
                Report(*m, "DinoMount cannot be ridden to harvest with its horn: " + fault);
        for (const game::CartTrackFollower* c : carts) CheckCart(*c);
        // Without a player or a surface no route can be searched. The empty list demotes every
        // Horn source without reporting any of them.
        if (!level.hasPlayer || !Bake()) {
            DemoteHornSources({});
            return;
        }
        CheckReach();
    }

private:
    void Report(const engine::Component& c, const std::string& detail) {
        issues.push_back({Kind::Travel, scene, c.sceneObject.Path(), detail});
    }

    bool GroundBelow(vec3 point, float range) const {
        return engine::Physics::Raycast(point, {0, -1, 0}, range, groundLayers, false);
    }

    // The first faults do not end the check, so one station can give several issues; only a
    // missing travel point does, because the rest reads its position.
    void CheckStation(const game::FastTravelStation& s) {
        if (!s.buttonTemplate || !s.fastTravelCanvas)
            Report(s, "FastTravelStation has no button template or no canvas: it shows no buttons");
        if (!s.targetVCam) Report(s, "FastTravelStation has no overview camera");
        for (const auto& t : s.targetStations)
            if (!t) Report(s, "FastTravelStation lists a missing target station");
        const engine::SceneObject* point = s.TravelPoint();
        if (!point) {
            Report(s, "FastTravelStation has no travel point: travellers to it stay where they are");
            return;
        }
        const vec3 p = point->transform.Position();
        if (!GroundBelow(p, 3.0f)) Report(s, "FastTravelStation's travel point has no ground under it");
        const auto* volume = s.sceneObject.GetComponent<engine::BoxCollider>();
        if (volume && volume->IsTrigger()) {
            // Compared in the station's local space, where the box is axis-aligned whatever way
            // the station is turned. With a size of 4 along x the limit is 4 / 2 + 0.4 = 2.4 from
            // the centre, so 2.3 counts as inside; all three axes must be within their limit.
            const vec3 local = s.transform.InverseTransformPoint(p) - volume->center;
            if (glm::all(glm::lessThan(glm::abs(local), volume->size * 0.5f + vec3(0.4f))))
                Report(s, "FastTravelStation's travel point is inside its own volume: arriving there opens the choice again");
        }
    }

    void CheckBalloon(const game::FastTravelAirBalloon& b) {
        // The return matters: the arrival point is dereferenced below.
        if (!b.trigger || !b.doorGO || !b.departPoint || !b.teleportationPoint || !b.arrivalPoint) {
            Report(b, "FastTravelAirBalloon needs its basket volume, door and departure, teleport and arrival points");
            return;
        }
        if (b.departDuration < 0 || b.arrivalDuration < 0)
            Report(b, "FastTravelAirBalloon has a negative trip time");
        // The ray starts 0.5 above the point, so ground level with the point or slightly above it
        // is still hit. For a point at height 10 it runs from 10.5 down to 9.
        if (!GroundBelow(b.arrivalPoint->transform.Position() + vec3(0, 0.5f, 0), 1.5f))
            Report(b, "FastTravelAirBalloon's arrival point has no ground under it: it lands in the air");
    }

    void CheckCart(const game::CartTrackFollower& c) {
        // Empty slots are not counted: a list of five with one filled gives 1, too few for a
        // track.
        const size_t points = static_cast<size_t>(
            std::count_if(c.trackPoints.begin(), c.trackPoints.end(), [](const auto& p) { return p.Get() != nullptr; }));
        if (!c.cart || points < 2)
            Report(c, "CartTrackFollower has no cart or fewer than two track points: the cart never moves");
        else if (!(c.speed > 0))
            Report(c, "CartTrackFollower has speed " + std::to_string(c.speed) + ": the cart never moves");
    }

    // The walkable surface the bot walks: the level's own, or one from what the player stands on.
    bool Bake() {
        engine::NavSystem* nav = engine::NavSystem::Instance();
        if (!nav) return false;
        // A surface the level already has keeps its own settings; the values below apply only to
        // one made here.
        engine::NavMeshSurface* surface = nav->ActiveSurface();
        if (!surface) {
            engine::SceneObject& o = world.CreateObject("Level Check Walkable Surface");
            surface = o.AddComponent<engine::NavMeshSurface>();
            if (!surface) return false;
            surface->layerMask = groundLayers;
            surface->agentRadius = 0.4f;
            surface->agentHeight = 1.6f;
            surface->agentMaxClimb = 0.45f;
        }
        // Baked in both cases, since the route searches in CheckReach read the baked result.
        surface->Bake();
        return engine::NavMesh::IsBuilt();
    }

    // Each ready trip is searched both ways: from the start to its entry, and from its exit back
    // to the start. A trip can fail both and give two issues.
    void CheckReach() {
        const vec3 start = level.player;
        for (const TravelLink& l : level.links) {
            const engine::Component* c = l.ref.Get();
            if (!c || !l.ready) continue;
            const std::string to = l.to ? " to " + l.to->sceneObject.name : "";
            if (!FindRoute(level, start, l.entry, WalkableBetween).found)
                Report(*c, "the trip" + to + " cannot be reached from the player's start, on foot or by other trips");
            if (!FindRoute(level, l.exit, start, WalkableBetween).found)
                Report(*c, "the trip" + to + " leaves the player where no way leads back to the start, on foot or by other trips");
        }
        // Points into `level.mounts`, so that vector must not grow or shrink until
        // DemoteHornSources is done.
        std::vector<const Mount*> reaching;
        for (const Mount& m : level.mounts) {
            if (!m.rideable) continue;
            if (m.available && FindRoute(level, start, m.mountPoint, WalkableBetween).found) {
                reaching.push_back(&m);
            } else if (const engine::Component* c = m.ref.Get()) {
                Report(*c, "DinoMount's mount point cannot be reached from the player's start");
            }
        }
        DemoteHornSources(reaching);
    }

    // A Horn source stays one only where a rideable mount walks to it.
    void DemoteHornSources(const std::vector<const Mount*>& reaching) {
        for (Source& s : level.sources) {
            if (s.how != SourceKind::Horn) continue;
            // Measured from where the mount stands, and on foot only: trips by station or balloon
            // do not count for a mount.
            const bool reached = std::any_of(reaching.begin(), reaching.end(),
                                             [&](const Mount* m) { return WalkableBetween(m->at, s.point); });
            if (reached) continue;
            // With no reaching mount the source itself is not reported, which keeps one
            // unreachable mount from producing an issue for each object its horn would take.
            if (const engine::Component* c = s.ref.Get(); c && !reaching.empty())
                Report(*c, "only a horn takes it, and no rideable mount can walk to it");
            // Both fields change together, so the row is left neither as a Horn source nor as one
            // for the vacuum.
            s.how = SourceKind::Object;
            s.vacuum = false;
        }
    }

    engine::World& world;
    LevelSnapshot& level;
    const std::string& scene;
    std::vector<LevelIssue>& issues;
    // Stays at every layer when the world has no player to take the layers from.
    engine::LayerMask groundLayers = engine::LayerMask::Everything();
    std::vector<game::FastTravelStation*> stations;
    std::vector<game::FastTravelAirBalloon*> balloons;
    std::vector<game::DinoMount*> mounts;
    std::vector<game::DinoHornBreaker*> horns;
    std::vector<game::CartTrackFollower*> carts;
};

}  // namespace

void CheckTravel(engine::World& world, LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues) {
    TravelCheck(world, level, scene, issues).Run();
}

}  // namespace app
