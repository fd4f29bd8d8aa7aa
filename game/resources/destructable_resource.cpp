/*
 * Plays a break-apart effect with pieces that are prepared once and used again. OnStart hides and
 * freezes the pieces and records where they sit; DestroyResource shows them and lets physics move
 * them. With scaleToZero set, a routine shrinks them and then calls ResetDestructable; otherwise
 * they stay until something else calls it.
 */
#include "game/resources/destructable_resource.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"

namespace game {

void DestructableResource::Describe(engine::TypeBuilder<DestructableResource>& type) {
    type.Field("destructableParent", &DestructableResource::destructableParent)
        .Field("destructableChunks", &DestructableResource::destructableChunks)
        .Field("scaleToZero", &DestructableResource::scaleToZero)
        .Field("durationToZeroScale", &DestructableResource::durationToZeroScale)
        .Field("destructionSFX", &DestructableResource::destructionSFX)
        .Method("DestroyResource", &DestructableResource::DestroyResource)
        .Method("ResetDestructable", &DestructableResource::ResetDestructable);
}

void DestructableResource::OnStart() {
    sfxManager = SFXManager::Instance;
    if (engine::SceneObject* parent = destructableParent.Get()) parent->SetActive(false);
    destructableChunksInitialPosition.clear();
    destructableChunksRb.clear();
    // The two lists run parallel to destructableChunks. A missing piece still adds a zero position
    // and an empty body, so that one index means the same piece in all three.
    for (const auto& piece : destructableChunks) {
        engine::SceneObject* p = piece.Get();
        destructableChunksInitialPosition.push_back(p ? p->transform.LocalPosition() : engine::vec3(0.0f));
        engine::RigidBody* rb = p ? p->GetComponent<engine::RigidBody>() : nullptr;
        if (rb) rb->SetKinematic(true);
        destructableChunksRb.emplace_back(rb);
    }
}

void DestructableResource::DestroyResource() {
    if (SFXManager* sfx = sfxManager.Get(); sfx && destructionSFX) sfx->PlayClip(destructionSFX);
    if (engine::SceneObject* parent = destructableParent.Get()) parent->SetActive(true);
    for (const auto& rb : destructableChunksRb)
        if (engine::RigidBody* body = rb.Get()) body->SetKinematic(false);
    if (scaleToZero) {
        // A repeated break restarts the shrink from full size instead of leaving two routines to
        // set the scales against each other.
        StopRoutine(scalingRoutine);
        scalingRoutine = StartRoutine(ScalingToZero());
    }
}

engine::Routine DestructableResource::ScalingToZero() {
    const double start = engine::Time::Now();
    while (true) {
        // With a duration of 2 s, t is 0.25 after 0.5 s and the scale is 0.75. A duration of 0 or
        // less gives 1 at once, which avoids the division and ends the shrink on its first pass.
        const float t = durationToZeroScale > 0.0f
                            ? std::clamp(static_cast<float>((engine::Time::Now() - start) / durationToZeroScale), 0.0f, 1.0f)
                            : 1.0f;
        for (const auto& piece : destructableChunks)
            if (engine::SceneObject* p = piece.Get()) p->transform.SetLocalScale(engine::vec3(1.0f - t));
        if (t >= 1.0f) break;
        co_await engine::NextFrame();
    }
    // Has to stay the last step, because the reset stops scalingRoutine, which is this routine.
    ResetDestructable();
}

void DestructableResource::ResetDestructable() {
    // A reset from outside during the shrink ends it, so it cannot shrink the reassembled pieces.
    StopRoutine(scalingRoutine);
    if (engine::SceneObject* parent = destructableParent.Get()) parent->SetActive(false);
    for (size_t i = 0; i < destructableChunks.size(); ++i) {
        engine::SceneObject* p = destructableChunks[i].Get();
        if (!p) continue;
        // The size checks here and below cover a reset that arrives before OnStart has filled the
        // lists. Freezing comes first, so physics no longer drives the piece while its pose is
        // restored.
        if (i < destructableChunksRb.size())
            if (engine::RigidBody* body = destructableChunksRb[i].Get()) body->SetKinematic(true);
        p->transform.SetLocalRotation(engine::kIdentityRotation);
        if (i < destructableChunksInitialPosition.size())
            p->transform.SetLocalPosition(destructableChunksInitialPosition[i]);
        p->transform.SetLocalScale(engine::vec3(1.0f));
    }
}

}  // namespace game
