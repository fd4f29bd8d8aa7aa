/*
 * Swaps a skeleton between a whole, rendered figure and a set of loose physics bones. OnStart
 * records each bone's local pose and parent, ShowBones hides the renderers and flings the bones,
 * and ResetBones puts them back from that record. The bonesVisible flag tells which state holds.
 */
#include "game/creatures/skeleton_target.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/minigames/minigame_fx.h"

namespace game {

using engine::vec3;

void SkeletonTarget::Describe(engine::TypeBuilder<SkeletonTarget>& type) {
    type.Base<AnimatedTarget>()
        .Field("bones", &SkeletonTarget::bones)
        .Field("renderers", &SkeletonTarget::renderers)
        .Field("resettingBonesVFX", &SkeletonTarget::resettingBonesVFX)
        .Field("explosionPoint", &SkeletonTarget::explosionPoint)
        .Field("bonesTempParent", &SkeletonTarget::bonesTempParent)
        .Field("explosionForce", &SkeletonTarget::explosionForce)
        .Field("explosionTorque", &SkeletonTarget::explosionTorque)
        .Method("ShowBones", &SkeletonTarget::ShowBones)
        .Method("ResetBones", &SkeletonTarget::ResetBones)
        .Method("PlayHitSFX", &SkeletonTarget::PlayHitSFX);
}

// The poses have to be recorded before either call at the end, since ShowBones moves the bones and
// ResetBones relies on the record.
void SkeletonTarget::OnStart() {
    AnimatedTarget::OnStart();
    initialPositions.clear();
    initialRotations.clear();
    initialParents.clear();
    for (const auto& ref : bones) {
        const engine::RigidBody* bone = ref.Get();
        // An empty bone reference still adds a placeholder to all three lists, so index i means
        // the same bone in each of them.
        const engine::Transform* t = bone ? &bone->transform : nullptr;
        initialPositions.push_back(t ? t->LocalPosition() : vec3(0));
        initialRotations.push_back(t ? t->LocalRotation() : engine::kIdentityRotation);
        initialParents.emplace_back(t && t->Parent() ? &t->Parent()->Owner() : nullptr);
    }
    if (alive) ResetBones();
    else ShowBones();
}

void SkeletonTarget::SetRenderersOn(bool on) {
    for (const auto& r : renderers)
        if (engine::MeshRenderer* m = r.Get()) m->SetEnabled(on);
}

void SkeletonTarget::ShowBones() {
    // A second call while the bones lie loose would hit them with the burst again.
    if (bonesVisible) return;
    SetRenderersOn(false);
    // Without an explosion point the burst starts from the skeleton's own object.
    const engine::SceneObject* centre = explosionPoint.Get() ? explosionPoint.Get() : &sceneObject;
    const vec3 from = centre->transform.Position();
    engine::Transform* loose = bonesTempParent.Get() ? &bonesTempParent->transform : nullptr;
    for (const auto& ref : bones) {
        engine::RigidBody* bone = ref.Get();
        if (!bone) continue;
        bone->transform.SetParent(loose, true);
        bone->sceneObject.SetActive(true);
        // A kinematic body does not react to forces, so this has to come before the impulses.
        bone->SetKinematic(false);
        bone->AddExplosionForce(explosionForce, from, 1.0f, 0.0f, engine::ForceMode::Impulse);
        // One coin toss per bone sets the sign for all three axes: with the default, 0.05 on each
        // or -0.05 on each.
        const float spin = engine::Random::Value() < 0.5f ? -explosionTorque : explosionTorque;
        bone->AddRelativeTorque(vec3(spin), engine::ForceMode::Impulse);
    }
    bonesVisible = true;
}

// Has no early return, so it also runs on a skeleton that is already whole, as at the start of the
// level, and plays the effect then too.
void SkeletonTarget::ResetBones() {
    for (size_t i = 0; i < bones.size(); ++i) {
        engine::RigidBody* bone = bones[i].Get();
        if (!bone) continue;
        bone->SetKinematic(true);
        bone->sceneObject.SetActive(false);
        // Before OnStart the record is empty and the bones keep their place. The three lists grow
        // together, so checking one covers the others.
        if (i < initialParents.size()) {
            engine::SceneObject* parent = initialParents[i].Get();
            // The parent goes first because the recorded pose is relative to it.
            bone->transform.SetParent(parent ? &parent->transform : nullptr, false);
            bone->transform.SetLocalPose(initialPositions[i], initialRotations[i]);
        }
    }
    PlayEffect(resettingBonesVFX);
    SetRenderersOn(true);
    bonesVisible = false;
}

void SkeletonTarget::PlayHitSFX() { PlaySound(hitSFX); }

void SkeletonTarget::ShowTarget(float duration) {
    // A fallen skeleton is put together before the base class shows it.
    if (!alive) ResetBones();
    AnimatedTarget::ShowTarget(duration);
}

void SkeletonTarget::OnTargetHit(engine::Collider* other) {
    // Read before the base class handles the hit, which may change it. Only a hit that found the
    // target up breaks the skeleton.
    const bool wasUp = canBeHit;
    AnimatedTarget::OnTargetHit(other);
    if (wasUp) ShowBones();
}

}  // namespace game
