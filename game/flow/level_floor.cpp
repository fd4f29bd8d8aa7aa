/*
 * Finds what has dropped off the level and puts it back, returns it to a pool, stops it or
 * switches it off. At start the ground colliders are merged into one world box and the trigger
 * volume is laid beneath it. Trigger contacts and a timed sweep both feed the pending list through
 * Catch; OnUpdate empties that list and hands each object to Handle. Handle takes the first case
 * that fits, so the order of its tests decides the outcome. The player's start pose is kept as a
 * fallback for when there is no checkpoint to return to.
 */
#include "game/flow/level_floor.h"

#include <algorithm>
#include <array>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/camera/camera_rig.h"
#include "game/flow/checkpoint.h"
#include "game/flow/checkpoints_manager.h"
#include "game/minigames/fallen_pieces.h"
#include "game/mounts/dino_controller.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/destructable_resource.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resources_pool.h"

namespace game {

using engine::vec3;

namespace {

// Something caught a little above the volume's top has been moved since (the checkpoints
// placing the player at load): it no longer needs catching.
constexpr float kCaughtTolerance = 3;

// The first point sets both corners, since growing from the default box at zero would pull the
// world origin into the result. The caller keeps `any` across calls: (5, 1, 5) followed by (9, 0,
// 7) gives min (5, 0, 5) and max (9, 1, 7).
void Grow(FloorBox& box, bool& any, vec3 p) {
    if (!any) {
        box.min = box.max = p;
        any = true;
        return;
    }
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
}

// The world-space corners of a box of `half` extents around `center` in the collider's space.
void GrowByBox(FloorBox& box, bool& any, const engine::Transform& t, vec3 center, vec3 half) {
    // All eight corners are transformed because a rotated box reaches further than its half
    // extents: a half extent of 1 in x and z, turned 45 degrees about y, spans about -1.41 to 1.41
    // in both.
    const glm::mat4& m = t.LocalToWorld();
    for (int i = 0; i < 8; ++i) {
        // The bits of `i` choose the signs: i = 5 (binary 101) is the corner at +x, -y, +z.
        const vec3 corner = center + vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                          i & 4 ? half.z : -half.z);
        Grow(box, any, vec3(m * glm::vec4(corner, 1)));
    }
}

// Widens the box by the collider's world bounds. A collider of a type not tested here leaves both
// the box and `any` as they were.
void GrowByCollider(FloorBox& box, bool& any, const engine::Collider& c) {
    const engine::Transform& t = c.transform;
    if (const auto* b = dynamic_cast<const engine::BoxCollider*>(&c)) {
        GrowByBox(box, any, t, b->center, b->size * 0.5f);
    } else if (const auto* s = dynamic_cast<const engine::SphereCollider*>(&c)) {
        const vec3 scale = glm::abs(t.LossyScale());
        // The largest absolute axis scale is applied to the whole sphere: radius 0.5 under scale
        // (1, 3, -2) becomes 1.5. A sphere has no orientation, so two opposite corners are enough.
        const float r = s->radius * std::max({scale.x, scale.y, scale.z});
        const vec3 at = t.TransformPoint(s->center);
        Grow(box, any, at - vec3(r));
        Grow(box, any, at + vec3(r));
    } else if (const auto* k = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        vec3 half(k->radius);
        // The height counts the round caps, so half of it is the reach along the axis, but never
        // less than the radius: radius 0.5 and height 2 give 1, height 0.6 gives 0.5. The clamp
        // keeps the axis index within the vector.
        half[std::clamp(k->direction, 0, 2)] = std::max(k->radius, k->height * 0.5f);
        GrowByBox(box, any, t, k->center, half);
    } else if (const auto* m = dynamic_cast<const engine::MeshCollider*>(&c)) {
        GrowByBox(box, any, t, m->center, m->size * 0.5f);
    }
}

}  // namespace

// The faces count as inside, and `m` moves each of them outward; a negative `m` shrinks the box.
bool FloorBox::Contains(vec3 p, float m) const {
    return p.x >= min.x - m && p.y >= min.y - m && p.z >= min.z - m && p.x <= max.x + m &&
           p.y <= max.y + m && p.z <= max.z + m;
}

void LevelFloor::Describe(engine::TypeBuilder<LevelFloor>& type) {
    type.Field("groundLayers", &LevelFloor::groundLayers)
        .Field("margin", &LevelFloor::margin)
        .Field("depth", &LevelFloor::depth)
        .Field("thickness", &LevelFloor::thickness)
        .Field("sweepInterval", &LevelFloor::sweepInterval);
}

void LevelFloor::OnCreate() { Instance = this; }

// The reference is cleared only while it still names this object, so a floor created later keeps
// its place.
void LevelFloor::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void LevelFloor::OnStart() {
    Measure();
    if (RigidPlayerController* player = RigidPlayerController::Instance.Get()) {
        // Without a player at this point `startKnown` stays false and OnUpdate keeps looking for
        // one.
        playerStart = player->transform.Position();
        playerStartRotation = player->transform.Rotation();
        startKnown = true;
    }
    nextSweep = engine::Time::Now() + sweepInterval;
}

void LevelFloor::Measure() {
    engine::LayerMask layers = groundLayers;
    // The floor's own layers win, then the player's ground layers, and the "Ground" layer is the
    // last resort when both masks are empty.
    if (layers.bits == 0)
        if (const RigidPlayerController* player = RigidPlayerController::Instance.Get())
            layers = player->groundLayers;
    if (layers.bits == 0) layers = engine::Layers::GetMask({"Ground"});

    std::vector<engine::Collider*> colliders;
    engine::World::Instance().FindAllOfType(colliders, true);
    bool any = false;
    for (const engine::Collider* c : colliders) {
        if (c->IsTrigger() || !layers.Contains(c->sceneObject.Layer())) continue;
        // Bodies that fall or are carried about are no ground; platforms moved by code are.
        if (const engine::RigidBody* body = c->AttachedRigidbody(); body && !body->IsKinematic()) continue;
        // The player's own colliders would otherwise count as ground whenever its body is
        // kinematic.
        if (c->sceneObject.GetComponentInParent<RigidPlayerController>()) continue;
        GrowByCollider(ground, any, *c);
    }
    engine::BoxCollider* box = sceneObject.GetComponent<engine::BoxCollider>();
    if (!any) {
        // Without ground to measure, the volume as placed is the floor.
        engine::Log::Warning("LevelFloor on " + sceneObject.Path() +
                             " found no walkable ground to lie under; it keeps its own size.");
        const vec3 size = box ? box->size : vec3(1);
        const vec3 at = transform.Position() + (box ? box->center : vec3(0));
        volume = {at - size * 0.5f, at + size * 0.5f};
        // Both boxes are set to the same extents, so callers asking for the ground bounds still
        // get a usable box.
        ground = volume;
        if (box) box->SetTrigger(true);
        measured = true;
        return;
    }
    // The volume hangs from the lowest ground point, not from the object's placement. With ground
    // from y = -2 and x 0 to 100, the default sizes give y -18 to -12 and x -20 to 120.
    volume.min = vec3(ground.min.x - margin, ground.min.y - depth - thickness, ground.min.z - margin);
    volume.max = vec3(ground.max.x + margin, ground.min.y - depth, ground.max.z + margin);
    if (!box) box = sceneObject.AddComponent<engine::BoxCollider>();
    // With no parent, no rotation and unit scale, the collider's local size equals the world
    // extents computed above, so the trigger matches `volume` exactly.
    if (transform.Parent()) transform.SetParent(nullptr, true);
    transform.SetRotation(engine::kIdentityRotation);
    transform.SetLocalScale(vec3(1));
    transform.SetPosition((volume.min + volume.max) * 0.5f);
    box->SetCenter(vec3(0));
    box->SetTrigger(true);
    box->SetSize(volume.max - volume.min);
    measured = true;
}

void LevelFloor::OnTriggerEnter(engine::Collider& other) {
    // Only bodies move into the floor; what falls is the whole body, whichever collider touched.
    if (engine::RigidBody* body = other.AttachedRigidbody()) Catch(body->sceneObject);
}

// One body can touch the trigger with several colliders and be found by the sweep as well; the
// search keeps it to one entry, so it is handled once per update.
void LevelFloor::Catch(engine::SceneObject& fallen) {
    for (const auto& p : pending)
        if (p.Get() == &fallen) return;
    pending.emplace_back(&fallen);
}

void LevelFloor::OnUpdate() {
    if (!startKnown)
        if (RigidPlayerController* player = RigidPlayerController::Instance.Get()) {
            playerStart = player->transform.Position();
            playerStartRotation = player->transform.Rotation();
            startKnown = true;
        }
    // The sweep runs before the list is taken, so what it finds is handled in this same update.
    // The lower limit keeps an interval of zero or less from sweeping every body on each frame,
    // and counting from now means a long frame causes no burst of late sweeps.
    if (engine::Time::Now() >= nextSweep) {
        nextSweep = engine::Time::Now() + std::max(sweepInterval, 0.05f);
        Sweep();
    }
    // Handled here rather than in the contact: switching bodies off inside the physics step's
    // delivery would change the world it is walking.
    std::vector<engine::Ref<engine::SceneObject>> now;
    // The swap leaves `pending` empty, so anything caught while the loop runs waits for the next
    // update and cannot disturb the iteration.
    now.swap(pending);
    for (const auto& ref : now)
        if (engine::SceneObject* obj = ref.Get(); obj && !obj->IsDestroyed()) Handle(*obj);
}

void LevelFloor::Sweep() {
    // Until Measure has run the volume is a zero box, and every body below y = 0 would count as
    // fallen.
    if (!measured) return;
    // A copy: catching a body can switch it off, which takes it out of the physics list.
    if (const engine::PhysicsSystem* physics = engine::PhysicsSystem::Instance())
        bodies = physics->Bodies();
    else
        bodies.clear();
    for (engine::RigidBody* body : bodies) {
        // Only height is compared, so a body is found however far to the side it fell. Bodies
        // still within the volume's height are left to the trigger.
        if (body->Position().y >= volume.min.y) continue;
        const bool player = body->sceneObject.GetComponent<RigidPlayerController>() != nullptr;
        // The player is caught even while kinematic; other kinematic bodies are left to the code
        // that moves them.
        if (player || !body->IsKinematic()) Catch(body->sceneObject);
    }
}

void LevelFloor::Handle(engine::SceneObject& fallen) {
    if (!fallen.ActiveInHierarchy()) return;
    engine::RigidBody* body = fallen.GetComponent<engine::RigidBody>();
    const vec3 at = body ? body->Position() : fallen.transform.Position();
    // With the volume's top at y = -12, an object now above y = -9 is dropped from consideration.
    if (at.y > volume.max.y + kCaughtTolerance) return;

    // The player and the mount are tested before the kinematic check, which would otherwise leave
    // them down there while their bodies are kinematic.
    if (RigidPlayerController* player = fallen.GetComponent<RigidPlayerController>()) {
        PutPlayerBack(*player);
        return;
    }
    // A mount goes back to the last ground it knew, its rider with it.
    if (DinoController* dino = fallen.GetComponent<DinoController>()) {
        dino->ResetPlayerToLastKnowPosition();
        engine::Log::Info("The dinosaur fell off the level and is back on the ground it last stood on.");
        return;
    }
    // A kinematic body goes where code moves it, and that code brings it back.
    if (body && body->IsKinematic()) return;
    ResourceChunk* chunk = fallen.GetComponent<ResourceChunk>();
    // Claimed by the vacuum: it pulls the chunk in or hands it back to the pool itself, and a
    // second owner would release it twice.
    if (chunk && chunk->IsCollected()) return;
    // The pools are asked before any case that switches the object off, so a pooled object returns
    // to its owner instead of being lost to it.
    if (ReturnToPool(fallen, body)) return;
    if (chunk) {
        engine::Log::Warning("LevelFloor: the chunk " + fallen.Path() +
                             " fell off the level and belongs to no pool; it is switched off.");
        fallen.SetActive(false);
        return;
    }
    if (StopDestructiblePiece(fallen, body)) return;
    if (CatchFallenCannonPiece(fallen, body)) return;
    engine::Log::Warning("LevelFloor: " + fallen.Path() + " fell off the level; it is switched off.");
    fallen.SetActive(false);
}

// The current checkpoint wins over the recorded start, and with neither the player stays where it
// is. The manager's index begins at 0, so a level with a live first checkpoint uses that one even
// before any has been entered.
void LevelFloor::PutPlayerBack(RigidPlayerController& player) {
    vec3 target = startKnown ? playerStart : player.transform.Position();
    engine::quat rotation = startKnown ? playerStartRotation : player.transform.Rotation();
    std::string where = "the level's start";
    if (const CheckpointsManager* manager = CheckpointsManager::Instance.Get())
        if (const Checkpoint* checkpoint = manager->GetCurrentCheckpoint()) {
            target = checkpoint->GetCheckpointPosition();
            // A checkpoint supplies only a position, so the player keeps its present facing
            // instead of the start rotation.
            rotation = player.transform.Rotation();
            where = "checkpoint " + std::to_string(manager->CurrentIndex());
        }
    if (engine::RigidBody* body = player.Body()) {
        // Both velocities are cleared so that the speed of the fall is not carried to the new
        // place.
        body->SetVelocity(vec3(0));
        body->SetAngularVelocity(vec3(0));
        body->Teleport(target, rotation);
    } else {
        player.transform.SetPosition(target);
    }
    if (CameraRig* rig = CameraRig::Instance.Get()) rig->WarpCamFollow(target);
    ++playerFalls;
    engine::Log::Info("The player fell off the level and is back at " + where + ".");
}

// Hands the object to the first pool that says it holds it, trying resource pools, then spawnable
// ones, then the UI pool. False means no pool took it and Handle must go on.
bool LevelFloor::ReturnToPool(engine::SceneObject& fallen, engine::RigidBody* body) {
    ResourcesPool* registry = ResourcesPool::Instance.Get();
    if (!registry || registry->IsDestroyed()) return false;
    auto release = [&](Pool& pool) {
        if (!pool.Holds(&fallen)) return false;
        if (body) {
            // Motion is stopped before the release, so the object does not enter the pool with its
            // falling speed.
            body->SetVelocity(vec3(0));
            body->SetAngularVelocity(vec3(0));
        }
        pool.Release(&fallen);
        return true;
    };
    for (auto& p : registry->resourcesPools)
        if (release(p.GetResourcePool())) return true;
    for (auto& p : registry->spawnableResourcesPools)
        if (release(p.GetResourcePool())) return true;
    return release(*registry->GetResourceUIEPool());
}

// Searches the pieces of every destructible found in the world. That is costly, but it is reached
// only by fallen objects that none of the earlier cases settled.
bool LevelFloor::StopDestructiblePiece(engine::SceneObject& fallen, engine::RigidBody* body) {
    std::vector<DestructableResource*> destructibles;
    engine::World::Instance().FindAllOfType(destructibles, true);
    for (const DestructableResource* d : destructibles)
        for (const auto& piece : d->destructableChunks)
            if (piece.Get() == &fallen) {
                // Held where it is until its resource reassembles it.
                if (body) {
                    body->SetVelocity(vec3(0));
                    body->SetKinematic(true);
                }
                // A piece without a body is still reported as dealt with, which keeps Handle from
                // switching it off.
                return true;
            }
    return false;
}

}  // namespace game
