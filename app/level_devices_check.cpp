/*
 * Looks for puzzles, switches, lifts and bridges whose setup keeps the player from working them,
 * and reports each finding as a Device issue. CheckDevices builds a DeviceCheck, whose constructor
 * gathers what the checks share: the trigger volumes, the player's layer and the ground layers.
 * Run then goes through the device families one after another. Ray puzzles are tried out by
 * turning the real objects and casting rays, with each object's rotation put back afterwards; the
 * other checks read fields and positions. Unturnable serves both the switch check and the ray
 * search, so a switch that cannot be turned gives no poses.
 */
#include "app/level_devices_check.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/autoplay_devices.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/deformers.h"
#include "game/common/custom_trigger.h"
#include "game/devices/bendable_bridge.h"
#include "game/devices/platforms.h"
#include "game/devices/puzzles.h"
#include "game/devices/rotation_listeners.h"
#include "game/devices/rotation_resource_spawner.h"
#include "game/devices/rotation_switch.h"
#include "game/player/rigid_player_controller.h"

namespace app {

namespace {

using engine::vec3;

// Holds references to the caller's world, scene name and issue list, so an instance must not
// outlive them.
class DeviceCheck {
public:
    DeviceCheck(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues)
        : world(world), scene(scene), issues(issues) {
        world.FindAllOfType(triggers, true);
        // Without a player the layer stays -1 and the ground mask stays at everything, so the
        // checks that depend on them become lenient instead of reporting each volume.
        if (const auto* player = game::RigidPlayerController::Instance.Get()) {
            playerLayer = player->sceneObject.Layer();
            ground = player->groundLayers;
        }
    }

    void Run() {
        OrderPuzzles();
        RayPuzzles();
        SlidePuzzles();
        Switches();
        Lifts();
        Bridges();
    }

private:
    void Report(const engine::Component& c, const std::string& detail) {
        issues.push_back({LevelIssue::Kind::Device, scene, c.sceneObject.Path(), std::string(c.TypeName()) + " " + detail});
    }

    bool ForPlayer(const game::CustomTrigger& t) const {
        return playerLayer < 0 || t.GetLayers().Contains(playerLayer);
    }

    // The switch can be turned by walking against its handle.
    std::string Unturnable(const game::RotationSwitch& s) const {
        // Returns the first reason found, or an empty string when the switch can be turned;
        // callers test for emptiness.
        if (!s.GetRotationHandle()) return "has no handle to turn";
        const engine::RigidBody* body = s.GetRb();
        if (!body) return "has no body on its handle for the player to push";
        // The constraints are a bit mask, so this finds a frozen Y rotation even when other axes
        // are frozen along with it.
        if ((static_cast<int>(body->constraints) & static_cast<int>(engine::RigidbodyConstraints::FreezeRotationY)) != 0)
            return "has a handle whose body cannot turn about the vertical";
        bool any = false;
        // One missing or unsuitable volume in either list rejects the whole switch, but one of the
        // lists may be empty as long as the other has a volume.
        for (const auto* list : {&s.positiveTriggers, &s.negativeTriggers})
            for (const auto& t : *list) {
                if (!t) return "names a volume that is missing";
                if (!ForPlayer(*t.Get())) return "has a volume the player does not set off";
                any = true;
            }
        if (!any) return "has no volume for the player to stand in: its value never changes";
        return {};
    }

    void OrderPuzzles() {
        std::vector<game::OrderPuzzleManager*> puzzles;
        world.FindAllOfType(puzzles, true);
        for (const game::OrderPuzzleManager* m : puzzles) {
            if (m->orderedPuzzlePieces.empty()) {
                Report(*m, "has no solution: it can never be solved");
                continue;
            }
            for (size_t i = 0; i < m->orderedPuzzlePieces.size(); ++i) {
                const game::OrderPuzzlePiece* piece = m->orderedPuzzlePieces[i].Get();
                if (!piece) {
                    Report(*m, "names a missing piece at place " + std::to_string(i + 1) + " of its solution");
                    continue;
                }
                // PieceSpot fills this in, but what counts here is its result: whether one of the
                // gathered triggers sets the piece off.
                vec3 spot{0};
                if (!PieceSpot(*piece, triggers, spot)) {
                    Report(*m, "cannot be solved: no trigger volume calls Triggered on its piece " + piece->sceneObject.Path());
                    continue;
                }
                // Comparing with the earlier places finds repeats. In the solution A, B, A with A
                // one-shot, the third place matches the first and is reported; a piece that can be
                // triggered again may repeat.
                if (piece->triggerOnce)
                    for (size_t j = 0; j < i; ++j)
                        if (m->orderedPuzzlePieces[j].Get() == piece)
                            Report(*m, "cannot be solved: its one-shot piece " + piece->sceneObject.Path() +
                                           " comes twice in the solution");
            }
        }
    }

    // The poses an emitter can be turned to by the level's devices, tried one by one.
    void ForEachPose(game::RayPuzzleShooter& e, const std::function<bool()>& tryPose) {
        // Stops at the first pose for which tryPose returns true, so whatever the callback stored
        // last belongs to that success. Devices are tried one at a time with the others at rest.
        const engine::SceneObject* muzzle = e.rayMuzzleTransform ? e.rayMuzzleTransform.Get() : &e.sceneObject;
        // Turning an object moves the ray only if that object is the muzzle itself or one of its
        // ancestors; other devices are skipped.
        auto carries = [muzzle](const engine::SceneObject* o) {
            return o && (o == muzzle || muzzle->transform.IsChildOf(o->transform));
        };
        std::vector<game::InteractiveRotationPlatform*> spinners;
        world.FindAllOfType(spinners, true);
        for (game::InteractiveRotationPlatform* p : spinners) {
            engine::SceneObject* turned = p->platformTransform.Get();
            const game::RotationSwitch* s = p->rotationSwitch.Get();
            if (!carries(turned) || !s || !Unturnable(*s).empty()) continue;
            // Saved so that the rotation can be put back after the trials, whether or not one hit.
            // Leaving the object turned would change the level for later emitters and checks.
            const engine::quat rest = turned->transform.LocalRotation();
            bool hit = false;
            // A snapping platform is tried at its listed angles alone, set as absolute local
            // angles. Otherwise the turn is added to the rest rotation.
            if (p->canSnap && !p->snappingEulers.empty()) {
                for (const vec3& e : p->snappingEulers) {
                    turned->transform.SetLocalEulerAngles(e);
                    if ((hit = tryPose())) break;
                }
            } else {
                const float l = glm::length(p->rotationVector);
                // Steps of 2 degrees run from 0 to 358, a full turn about the axis. A rotation
                // vector of almost no length gives no axis, so no step runs and the division is
                // never reached.
                for (int step = 0; step < 180 && l > 1e-6f && !hit; ++step) {
                    turned->transform.SetLocalRotation(rest * engine::AngleAxis(2.0f * step, p->rotationVector / l));
                    hit = tryPose();
                }
            }
            turned->transform.SetLocalRotation(rest);
            if (hit) return;
        }
        std::vector<game::InteractiveCappedRotation*> cranks;
        world.FindAllOfType(cranks, true);
        for (game::InteractiveCappedRotation* c : cranks) {
            engine::SceneObject* turned = c->rotatingTransform.Get();
            const game::RotationSwitch* s = c->rotationSwitch.Get();
            if (!carries(turned) || !s || !Unturnable(*s).empty()) continue;
            const engine::quat rest = turned->transform.LocalRotation();
            bool hit = false;
            // Both ends are included, giving 51 poses. A crank from 0 to 90 degrees is tried every
            // 1.8 degrees.
            for (int step = 0; step <= 50 && !hit; ++step) {
                turned->transform.SetLocalEulerAngles(c->minRotation + (c->maxRotation - c->minRotation) * (step / 50.0f));
                hit = tryPose();
            }
            turned->transform.SetLocalRotation(rest);
            if (hit) return;
        }
        // Reached when no device gave a hit, so an emitter that nothing turns still gets its one
        // trial.
        tryPose();  // as it stands
    }

    void RayPuzzles() {
        std::vector<game::RayPuzzleReciever*> receivers;
        std::vector<game::RayPuzzleShooter*> emitters;
        world.FindAllOfType(receivers, true);
        world.FindAllOfType(emitters, true);
        for (const game::RayPuzzleReciever* r : receivers) {
            int reaching = 0;
            for (game::RayPuzzleShooter* e : emitters) {
                bool reaches = false;
                ForEachPose(*e, [&] {
                    engine::RaycastHitInfo hit;
                    // Hitting something within range is not enough: the collider hit must sit on
                    // an object carrying this very receiver, so a ray that ends on a wall does not
                    // count.
                    reaches = engine::Physics::Raycast(e->Origin(), e->Direction(), hit, e->rayDistance, e->hitLayers) &&
                              hit.collider && hit.collider->sceneObject.GetComponent<game::RayPuzzleReciever>() == r;
                    return reaches;
                });
                // Adds one at most per emitter, however many poses would reach. A receiver needing
                // 2 rays with a single emitter reaching it is reported.
                reaching += reaches;
            }
            if (reaching < r->requiredRaysCount)
                Report(*r, "cannot be solved: it needs " + std::to_string(r->requiredRaysCount) + " rays but " +
                               std::to_string(reaching) + " of the level's emitters can be turned to reach it");
        }
    }

    bool Inside(const game::CustomTrigger& t, vec3 point) const {
        const auto* box = t.sceneObject.GetComponent<engine::BoxCollider>();
        if (!box) return false;
        // Working in the volume's local space lets one test cover moved, turned and scaled boxes.
        // A box 2 units high reaches 1 unit above and below its centre, edges included. Volumes
        // without a box collider count as not containing the point.
        const vec3 local = t.sceneObject.transform.InverseTransformPoint(point) - box->center;
        return std::abs(local.x) <= box->size.x / 2 && std::abs(local.y) <= box->size.y / 2 &&
               std::abs(local.z) <= box->size.z / 2;
    }

    void SlidePuzzles() {
        std::vector<game::SlidePuzzleTrigger*> tiles;
        world.FindAllOfType(tiles, true);
        for (const game::SlidePuzzleTrigger* tile : tiles) {
            const engine::SceneObject* end = tile->endPoint.Get();
            if (!tile->trigger || !end) {
                Report(*tile, "needs a trigger and an end point");
                continue;
            }
            // Written as a negated comparison so that a speed that is not a number is reported
            // along with zero and negative ones.
            if (!(tile->GetSlideSpeed() > 0)) Report(*tile, "belongs to no slide puzzle with a speed");
            // Where the player ends: the end point's x and z, at the player's own height.
            const vec3 at = end->transform.Position();
            // The ray starts 3 m above the end point and is 8 m long, so it accepts ground from 3
            // m above to 5 m below it, on the player's ground layers.
            if (!engine::Physics::Raycast(at + vec3(0, 3, 0), {0, -1, 0}, 8.0f, ground))
                Report(*tile, "slides the player to " + end->Path() + ", where there is no ground");
            // The test point is 1 m above the end point. The tile's own trigger is left out, and
            // each other tile containing the point gets its own issue.
            for (const game::SlidePuzzleTrigger* other : tiles)
                if (other != tile && other->trigger && Inside(*other->trigger.Get(), at + vec3(0, 1, 0)))
                    Report(*tile, "slides the player onto the tile " + other->sceneObject.Path() +
                                      ", which would slide the player on at once");
        }
    }

    void Switches() {
        std::vector<game::RotationSwitch*> switches;
        world.FindAllOfType(switches, true);
        // The ray search passes over such switches without a word, so this is where the reason
        // gets reported.
        for (const game::RotationSwitch* s : switches)
            if (const std::string why = Unturnable(*s); !why.empty()) Report(*s, why);
        std::vector<game::InteractiveRotationResourceSpawner*> spawners;
        world.FindAllOfType(spawners, true);
        for (const auto* sp : spawners) {
            // These three tests are independent, so one spawner can get several issues.
            if (!sp->rotationSwitch) Report(*sp, "follows no rotation switch");
            if (!sp->resourceToSpawn) Report(*sp, "names no spawnable resource to drop");
            if (sp->maxCap <= 0) Report(*sp, "may never drop anything (maxCap " + std::to_string(sp->maxCap) + ")");
        }
        std::vector<game::MovablePlatform*> movers;
        world.FindAllOfType(movers, true);
        for (const auto* m : movers) {
            if (!m->platform || !m->startPos || !m->endPos) {
                Report(*m, "needs a platform, a start and an end");
                continue;
            }
            if (!(m->speed > 0)) Report(*m, "has no speed: it jumps to each end");
        }
    }

    void Lifts() {
        std::vector<game::Elevator*> lifts;
        std::vector<game::ElevatorCallTrigger*> calls;
        world.FindAllOfType(lifts, true);
        world.FindAllOfType(calls, true);
        for (const game::Elevator* e : lifts) {
            const game::ArrivalStation* a = e->firstStation.Get();
            const game::ArrivalStation* b = e->secondStation.Get();
            if (!e->platform || !a || !b) {
                Report(*e, "needs a platform and two stations");
                continue;
            }
            // Stations less than a centimetre apart leave the platform no way to go.
            if (glm::distance(a->Destination().Position(), b->Destination().Position()) < 0.01f)
                Report(*e, "has both stations in one place");
            if (!(e->movementSpeed > 0)) Report(*e, "has no movement speed");
            // A lift that travels by itself needs no player to start it. The station and speed
            // tests come first because they apply to it too.
            if (e->autoTravel) continue;
            const bool stepOn = e->platformTrigger && ForPlayer(*e->platformTrigger.Get());
            // A call trigger counts if either its elevator field or GetElevator names this lift.
            // One such trigger or a step-on volume for the player is enough.
            const bool called = std::any_of(calls.begin(), calls.end(), [e](const game::ElevatorCallTrigger* c) {
                return c->elevator.Get() == e || c->GetElevator() == e;
            });
            if (!stepOn && !called) Report(*e, "can be neither stepped on nor called by the player");
        }
    }

    void Bridges() {
        std::vector<game::BendableBridge*> bridges;
        world.FindAllOfType(bridges, true);
        for (const game::BendableBridge* b : bridges) {
            const engine::CurveDeformer* d = b->mod.Get();
            float lower = 0, upper = 0;
            // The order matters: the deformer must exist before it is asked for bounds, and the
            // bounds are compared only once they were obtained. A span of 0.0001 or less counts as
            // nothing to bend.
            if (!d || !d->GetAxisBounds(lower, upper) || !(upper - lower > 1e-4f))
                Report(*b, "has no curve deformer on a mesh with a span to bend");
            if (!b->trigger || !ForPlayer(*b->trigger.Get())) Report(*b, "has no volume the player sets off");
        }
    }

    engine::World& world;
    const std::string& scene;
    std::vector<LevelIssue>& issues;
    // Gathered once in the constructor, so volumes added to the world later would not be seen by
    // OrderPuzzles.
    std::vector<game::CustomTrigger*> triggers;
    int playerLayer = -1;
    engine::LayerMask ground = engine::LayerMask::Everything();
};

}  // namespace

void CheckDevices(engine::World& world, const std::string& scene, std::vector<LevelIssue>& issues) {
    DeviceCheck(world, scene, issues).Run();
}

}  // namespace app
