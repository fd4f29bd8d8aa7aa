/*
 * Carries one ball through repeated trips from pool to flight and back. Initialize readies it,
 * Shoot frees the body and arms a timeout, and then a hit or the timeout leads to ReleaseBullet,
 * which ends the trip. `flying` is true only between Shoot and the first hit or release, and
 * `released` makes the return happen once per trip. Initialize has to come before Shoot, since a
 * ball still marked released ignores its hits.
 */
#include "game/minigames/cannon_bullet.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/minigames/minigame_fx.h"
#include "game/resources/resources_pool.h"

namespace game {

using engine::vec3;

void CannonBullet::Describe(engine::TypeBuilder<CannonBullet>& type) {
    type.Field("trigger", &CannonBullet::trigger)
        .Field("visualsGO", &CannonBullet::visualsGO)
        .Field("hitVFX", &CannonBullet::hitVFX)
        .Field("trailVFX", &CannonBullet::trailVFX)
        .Field("hitSFX", &CannonBullet::hitSFX)
        .Field("disableAfter", &CannonBullet::disableAfter)
        .Field("fxDuration", &CannonBullet::fxDuration)
        .Method("ReleaseBullet", &CannonBullet::ReleaseBullet);
}

void CannonBullet::OnCreate() {
    rb = sceneObject.GetComponent<engine::RigidBody>();
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(true);
}

void CannonBullet::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &CannonBullet::OnHit);
}

void CannonBullet::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &CannonBullet::OnHit);
}

void CannonBullet::SetTriggerOn(bool on) {
    if (CustomTrigger* t = trigger.Get()) t->SetEnabled(on);
}

void CannonBullet::Initialize(Pool* pool, engine::Component* owner) {
    poolHolder = pool;
    poolOwner = owner;
    released = false;
    flying = false;
    // OnHit leaves the trigger off and the visuals hidden, so a reused ball needs both back on.
    SetTriggerOn(true);
    StopEffect(trailVFX, true);
    if (engine::SceneObject* v = visualsGO.Get()) v->SetActive(true);
}

void CannonBullet::Shoot(vec3 direction, float force) {
    PlayEffect(trailVFX);
    if (engine::RigidBody* body = rb.Get()) {
        // Made dynamic before the impulse, as a kinematic body does not respond to forces. The
        // velocities are cleared so nothing left from an earlier flight adds to the shot.
        body->SetKinematic(false);
        body->SetVelocity(vec3(0));
        body->SetAngularVelocity(vec3(0));
        body->AddForce(direction * force, engine::ForceMode::Impulse);
    }
    flying = true;
    Invoke("ReleaseBullet", disableAfter);
}

void CannonBullet::OnPhysicsStep() {
    engine::RigidBody* body = rb.Get();
    CustomTrigger* t = trigger.Get();
    if (!flying || !body || body->IsKinematic() || !t) return;
    const vec3 velocity = body->Velocity();
    const float speed = glm::length(velocity);
    const float reach = speed * engine::Time::FixedDeltaTime();
    float radius = 0;
    vec3 centre = body->Position();
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(t->GetCollider())) {
        const vec3 scale = sphere->transform.LossyScale();
        // A sphere has one radius, so the largest axis scale counts, and abs handles mirrored
        // scales. With any other collider the radius stays 0 and the sweep starts at the body's
        // position.
        radius = sphere->radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        centre = sphere->transform.TransformPoint(sphere->center);
    }
    // Slow enough that its volume cannot skip past anything within one step.
    if (reach <= radius || reach < 1e-4f) return;
    engine::RaycastHitInfo hit;
    const vec3 direction = velocity / speed;
    // The sweep covers this step's path. At speed 40 with a 0.02 s step, reach is 0.8; for radius
    // 0.2 and a hit at 0.3, travel is 0.4 and the speed drops to 20.
    if (!engine::Physics::SphereCast(centre, radius, direction, hit, reach, t->GetLayers(), true)) return;
    // Ends this step touching what lies ahead, so its volume and the ball's meet as they would
    // have at a lower speed.
    const float travel = hit.distance + radius * 0.5f;
    body->SetVelocity(direction * (travel / engine::Time::FixedDeltaTime()));
}

void CannonBullet::OnHit(engine::Collider* /*other*/) {
    if (released || !flying) return;
    flying = false;
    StopEffect(trailVFX, false);
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(true);
    // A spent ball must not count as a hit on a target that pops up around it.
    SetTriggerOn(false);
    if (engine::SceneObject* v = visualsGO.Get()) v->SetActive(false);
    PlayEffect(hitVFX);
    PlaySound(hitSFX);
    // Swaps the flight timeout for the impact's own time. With the defaults, a hit at 2.5 s would
    // otherwise release the ball at 3 s, halfway through the 1 s impact.
    CancelInvoke("ReleaseBullet");
    Invoke("ReleaseBullet", fxDuration);
}

void CannonBullet::ReleaseBullet() {
    if (released) return;
    // A timer left pending could release the ball during its next flight.
    CancelInvoke();
    flying = false;
    if (engine::RigidBody* body = rb.Get()) body->SetKinematic(true);
    if (engine::SceneObject* v = visualsGO.Get()) v->SetActive(false);
    released = true;
    // `poolHolder` is a raw pointer to a pool the owner holds, so it is followed only while the
    // owner lives.
    if (poolHolder && poolOwner.Get() && !poolOwner->IsDestroyed()) poolHolder->Release(&sceneObject);
    else GetWorld().Destroy(&sceneObject);
}

}  // namespace game
