/*
 * Runs a blast as a timed routine: wait, effects, push, event, wait, shrink, switch off. Both
 * forms of Explode lead to Exploding and differ in where the starting scales come from: the bomb's
 * own targets use those recorded by OnStart or SetTargets, while bodies handed in are measured
 * when the blast goes off.
 */
#include "game/minigames/bomb.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/minigames/minigame_fx.h"

namespace game {

using engine::vec3;

void Bomb::Describe(engine::TypeBuilder<Bomb>& type) {
    // Explode has two overloads, so the cast is needed to pick the one without arguments for the
    // registry.
    type.Field("targets", &Bomb::targets)
        .Field("bombTransform", &Bomb::bombTransform)
        .Field("explosionDelay", &Bomb::explosionDelay)
        .Field("explosionForce", &Bomb::explosionForce)
        .Field("radius", &Bomb::radius)
        .Field("hideAfter", &Bomb::hideAfter)
        .Field("hidingDuration", &Bomb::hidingDuration)
        .Field("explosionSFX", &Bomb::explosionSFX)
        .Field("explosionVFX", &Bomb::explosionVFX)
        .Event("OnExplode", &Bomb::OnExplode)
        .Method("Explode", static_cast<void (Bomb::*)()>(&Bomb::Explode));
}

void Bomb::OnStart() { RecordScales(); }

void Bomb::RecordScales() {
    initialScales.clear();
    // An empty target still gets an entry, which keeps each scale at the same index as its body.
    for (const auto& t : targets)
        initialScales.push_back(t.Get() ? t->transform.LocalScale() : vec3(1));
}

void Bomb::SetTargets(const std::vector<engine::Ref<engine::RigidBody>>& bodies) {
    targets = bodies;
    RecordScales();
}

void Bomb::Explode() { StartRoutine(Exploding(targets, true)); }

void Bomb::Explode(const std::vector<engine::Ref<engine::RigidBody>>& bodies) {
    StartRoutine(Exploding(bodies, false));
}

// The list is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine Bomb::Exploding(std::vector<engine::Ref<engine::RigidBody>> bodies, bool own) {
    co_await engine::Wait(explosionDelay);
    PlayEffect(explosionVFX);
    PlaySound(explosionSFX);
    // The centre is read after the delay, so a bomb that moved meanwhile blasts from where it is
    // now. Without a bombTransform its own position serves.
    const vec3 centre = bombTransform.Get() ? bombTransform->transform.Position() : transform.Position();
    std::vector<vec3> scales;
    if (own) {
        // Own targets grow back to the scales they had when they were set.
        if (initialScales.size() != bodies.size()) RecordScales();
        scales = initialScales;
        for (const auto& b : bodies)
            if (engine::RigidBody* body = b.Get()) body->SetKinematic(false);
    } else {
        for (const auto& b : bodies) scales.push_back(b.Get() ? b->transform.LocalScale() : vec3(1));
    }
    for (const auto& b : bodies) {
        engine::RigidBody* body = b.Get();
        if (!body) continue;
        // A kinematic body does not answer to forces, so it has to be freed before the push.
        body->SetKinematic(false);
        body->AddExplosionForce(explosionForce, centre, radius, 0.0f, engine::ForceMode::Impulse);
    }
    OnExplode.Invoke();
    co_await engine::Wait(hideAfter);
    const double start = engine::Time::Now();
    for (;;) {
        // A body of scale 2 with a hidingDuration of 0.8 is at t = 0.25 after 0.2 seconds and has
        // scale 1.5. A duration of 0 or less skips the shrinking and goes straight to the
        // switch-off.
        const float t = hidingDuration > 0
                            ? std::clamp(static_cast<float>((engine::Time::Now() - start) / hidingDuration), 0.0f, 1.0f)
                            : 1.0f;
        if (t >= 1) break;
        // Each reference is looked up again every frame, since a body may be gone by now.
        for (size_t i = 0; i < bodies.size(); ++i)
            if (engine::RigidBody* body = bodies[i].Get()) body->transform.SetLocalScale(scales[i] * (1 - t));
        co_await engine::NextFrame();
    }
    for (const auto& b : bodies)
        if (engine::RigidBody* body = b.Get()) {
            // The loop leaves before drawing t = 1, so the final zero scale is set here.
            body->transform.SetLocalScale(vec3(0));
            body->sceneObject.SetActive(false);
        }
}

}  // namespace game
