/*
 * Moves the player between walking and riding. Mount makes the player's body kinematic, hangs it
 * on the saddle and hands control to the dinosaur; Dismount asks FindStandingPoint for a free
 * place before it undoes any of that, and leaves the rider seated if there is none. The ridden
 * flag decides which of the two calls has an effect, while playerDefaultParent and riderRotation
 * hold what Dismount restores.
 */
#include "game/mounts/dino_mount.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/mounts/dino_controller.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec3;

void DinoMount::Describe(engine::TypeBuilder<DinoMount>& type) {
    type.Field("dino", &DinoMount::dino)
        .Field("saddle", &DinoMount::saddle)
        .Field("dismountPosition", &DinoMount::dismountPosition)
        .Field("mountTriggerGO", &DinoMount::mountTriggerGO)
        .Field("dismountTriggerGO", &DinoMount::dismountTriggerGO)
        .Field("mountAvailableOnStart", &DinoMount::mountAvailableOnStart)
        .Field("dismountVFX", &DinoMount::dismountVFX)
        .Field("mountVFX", &DinoMount::mountVFX)
        .Event("OnMount", &DinoMount::OnMount)
        .Event("OnDismount", &DinoMount::OnDismount)
        .Method("Mount", &DinoMount::Mount)
        .Method("Dismount", &DinoMount::Dismount)
        .Method("EnableMount", &DinoMount::EnableMount)
        .Method("EnableDismount", &DinoMount::EnableDismount);
}

namespace {

// Scales the collider's radius by the largest absolute axis, so a mirrored or uneven scale never
// makes the body look too small: radius 0.5 at scale (1, -2, 1) gives 1.0. A sphere is preferred
// to a capsule, and 0.4 stands in when there is neither.
float BodyRadius(const RigidPlayerController& p) {
    const vec3 s = p.transform.LossyScale();
    const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (const auto* sphere = p.sceneObject.GetComponent<engine::SphereCollider>()) return sphere->radius * scale;
    if (const auto* capsule = p.sceneObject.GetComponent<engine::CapsuleCollider>()) return capsule->radius * scale;
    return 0.4f * scale;
}

// The hover height of the body's centre over the ground it rests on.
float HoverHeight(const RigidPlayerController& p) { return p.playerHeight + p.groundCheckRadius; }

// The layers that the given layer collides with under the physics settings; without a physics
// system every layer counts as solid, which errs towards refusing a spot.
engine::LayerMask SolidFor(int layer) {
    if (engine::PhysicsSystem* physics = engine::PhysicsSystem::Instance())
        return {physics->Backend().Settings().CollisionMask(layer)};
    return engine::LayerMask::Everything();
}

bool Under(const engine::SceneObject& o, const engine::SceneObject* root) {
    return &o == root || o.transform.IsChildOf(root->transform);
}

// Room for the body at `centre` and ground under it within the spring's reach.
bool CanStand(const RigidPlayerController& p, vec3 centre) {
    engine::RaycastHitInfo hit;
    if (!engine::Physics::SphereCast(centre, p.groundCheckRadius, {0, -1, 0}, hit, p.groundCheckRange, p.groundLayers,
                                     false))
        return false;
    std::vector<engine::Collider*> touching;
    engine::Physics::OverlapSphere(centre, BodyRadius(p), touching, SolidFor(p.sceneObject.Layer()), false);
    // The player's own colliders, children included, may already overlap the tested point and must
    // not block it. The dinosaur is not below the player in the hierarchy, so its colliders do
    // block.
    for (const engine::Collider* c : touching)
        if (!Under(c->sceneObject, &p.sceneObject)) return false;
    return true;
}

}  // namespace

std::optional<vec3> DinoMount::FindStandingPoint(const RigidPlayerController& p, vec3 wanted) {
    // A NaN or infinite coordinate would spread into every candidate computed below.
    if (!std::isfinite(wanted.x) || !std::isfinite(wanted.y) || !std::isfinite(wanted.z)) return std::nullopt;
    if (CanStand(p, wanted)) return wanted;
    const float hover = HoverHeight(p);
    // The wanted point is the body's centre while the mesh lies at ground level, so the hover
    // height is taken off for the query and added back to the result. With a hover of 1.1, a
    // centre at y 3.1 is looked up at y 2.0.
    if (auto onSurface = engine::NavMesh::SamplePosition(wanted - vec3(0, hover, 0), 5.0f)) {
        const vec3 centre = *onSurface + vec3(0, hover, 0);
        if (CanStand(p, centre)) return centre;
    }
    // No walkable surface baked here, or nothing free on it: rings of points around the wanted
    // one, on ground near its height (never up on a wall's top).
    const float groundY = wanted.y - hover;
    constexpr int kAngles = 16;
    // Six rings from 0.75 to 4.5 with 16 directions each, at most 96 candidates, tried from the
    // inside out so that a nearer ring wins. Multiples of 0.75 are exact in floating point, so the
    // last ring is reached.
    for (float radius = 0.75f; radius <= 4.5f; radius += 0.75f)
        for (int i = 0; i < kAngles; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / kAngles;
            // With a hover of 1.1 the ray starts 3.1 above groundY and its length of 6 takes it to
            // 2.9 below, which covers the whole height band accepted next.
            const vec3 above{wanted.x + radius * std::cos(a), groundY + hover + 2.0f, wanted.z + radius * std::sin(a)};
            engine::RaycastHitInfo hit;
            if (!engine::Physics::Raycast(above, {0, -1, 0}, hit, 6.0f, p.groundLayers, false)) continue;
            // For groundY 2.0, ground at 3.1 is accepted and ground at 3.3 is refused.
            if (std::abs(hit.point.y - groundY) > 1.2f) continue;
            const vec3 centre = hit.point + vec3(0, hover, 0);
            if (CanStand(p, centre)) return centre;
        }
    return std::nullopt;
}

void DinoMount::OnStart() {
    if (engine::SceneObject* off = dismountTriggerGO.Get()) off->SetActive(false);
    if (engine::SceneObject* on = mountTriggerGO.Get()) on->SetActive(mountAvailableOnStart);
    if (DinoController* d = dino.Get()) d->SetControlled(false);
    playerController = RigidPlayerController::Instance;
    if (RigidPlayerController* p = playerController.Get()) playerDefaultParent = p->sceneObject.Parent();
}

RigidPlayerController* DinoMount::Player() {
    // Covers a player who did not exist yet at OnStart. The parent is noted in the same step
    // because Mount replaces it right after.
    if (!playerController) {
        playerController = RigidPlayerController::Instance;
        if (RigidPlayerController* p = playerController.Get()) playerDefaultParent = p->sceneObject.Parent();
    }
    return playerController.Get();
}

RigidPlayerController* DinoMount::Rider() const { return ridden ? playerController.Get() : nullptr; }

void DinoMount::Play(const std::vector<engine::Ref<engine::ParticleSystem>>& effects) {
    for (const auto& e : effects)
        if (engine::ParticleSystem* fx = e.Get()) fx->Play();
}

void DinoMount::EnableMount() {
    if (engine::SceneObject* on = mountTriggerGO.Get()) on->SetActive(true);
    if (engine::SceneObject* off = dismountTriggerGO.Get()) off->SetActive(false);
}

void DinoMount::EnableDismount() {
    if (engine::SceneObject* off = dismountTriggerGO.Get()) off->SetActive(true);
    if (engine::SceneObject* on = mountTriggerGO.Get()) on->SetActive(false);
}

void DinoMount::Mount() {
    // A second call while riding would overwrite riderRotation with the seated rotation.
    if (ridden) return;
    RigidPlayerController* p = Player();
    DinoController* d = dino.Get();
    engine::SceneObject* seat = saddle.Get();
    if (!p || !d || !seat) {
        if (!reportedCannotSeat)
            engine::Log::Warning("DinoMount on " + sceneObject.Path() + " cannot seat anyone: it needs " +
                                 (!p ? "a player" : !d ? "its dinosaur" : "a saddle") + ".");
        // Nothing clears this flag, so the warning appears once in the component's life, unlike
        // the one in Dismount.
        reportedCannotSeat = true;
        return;
    }
    Play(mountVFX);
    EnableDismount();
    // Control and simulation go off before the reparenting, so neither input nor physics forces
    // push the body off the seat.
    p->SetControlled(false);
    p->SetKinematic(true);
    // Has to be read before the local pose below replaces it.
    riderRotation = p->transform.Rotation();
    seat->SetActive(true);
    p->transform.SetParent(&seat->transform, false);
    p->transform.SetLocalPose(vec3(0), engine::kIdentityRotation);
    // The rider faces where the dinosaur goes, whichever way the character last walked.
    if (engine::SceneObject* model = p->playerTransform.Get()) model->transform.SetLocalRotation(engine::kIdentityRotation);
    d->SetControlled(true);
    // Set before the event, so listeners already find IsRidden true and Rider filled.
    ridden = true;
    OnMount.Invoke();
}

void DinoMount::Dismount() {
    if (!ridden) return;
    RigidPlayerController* p = playerController.Get();
    DinoController* d = dino.Get();
    // The player went away during the ride: there is nobody to put down, but ridden must drop or
    // every later Mount would return at once.
    if (!p) {
        ridden = false;
        if (d) d->SetControlled(false);
        return;
    }
    const vec3 wanted = dismountPosition ? dismountPosition->transform.Position()
                                         : (d ? d->transform.Position() : p->transform.Position());
    // Searched before anything is changed, so a failed dismount needs no rollback.
    const std::optional<vec3> standAt = FindStandingPoint(*p, wanted);
    if (!standAt) {
        // Better carried on than put down inside a wall or over a drop. One line until the
        // rider does get off, however often they try here.
        if (!reportedNoGround)
            engine::Log::Warning("DinoMount on " + sceneObject.Path() +
                                 " found no ground free to put the rider down near the dismount point; the rider stays on.");
        reportedNoGround = true;
        return;
    }
    reportedNoGround = false;
    Play(dismountVFX);
    // The mount point is not switched on here; that is left to EnableMount.
    if (engine::SceneObject* off = dismountTriggerGO.Get()) off->SetActive(false);
    if (d) d->SetControlled(false);
    engine::SceneObject* home = playerDefaultParent.Get();
    // The player leaves the saddle before the saddle is deactivated, since an inactive parent
    // would take the player with it. A null home puts the player at the scene root.
    p->transform.SetParent(home ? &home->transform : nullptr, true);
    if (engine::SceneObject* seat = saddle.Get()) seat->SetActive(false);
    p->SetKinematic(false);
    p->SetControlled(true);
    // Placed after the reparenting, so the world pose is final and the turn picked up from the
    // dinosaur is dropped.
    p->transform.SetPositionAndRotation(*standAt, riderRotation);
    ridden = false;
    OnDismount.Invoke();
}

}  // namespace game
