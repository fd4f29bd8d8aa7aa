#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/minigames/animated_target.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class RigidBody;
}  // namespace engine

namespace game {

// The cemetery's walking skeleton: a cannon target that, when hit, falls apart into loose bones
// flung from its chest and, shown again, pulls itself together with a puff before it walks on.
class SkeletonTarget : public AnimatedTarget {
public:
    static void Describe(engine::TypeBuilder<SkeletonTarget>& type);

    std::vector<engine::Ref<engine::RigidBody>> bones;        // designer-set: one object each
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // designer-set: the whole skeleton
    engine::Ref<engine::ParticleSystem> resettingBonesVFX;    // designer-set
    engine::Ref<engine::SceneObject> explosionPoint;          // designer-set
    engine::Ref<engine::SceneObject> bonesTempParent;         // designer-set: holds loose bones
    float explosionForce = 3;                                 // designer-set: burst impulse
    float explosionTorque = 0.05f;                            // designer-set: spin impulse per axis

    void ShowBones();
    void ResetBones();
    bool IsBonesVisible() const { return bonesVisible; }
    void PlayHitSFX();

    void ShowTarget(float duration) override;

protected:
    void OnStart() override;
    void OnTargetHit(engine::Collider* other) override;

private:
    void SetRenderersOn(bool on);

    std::vector<engine::vec3> initialPositions;
    std::vector<engine::quat> initialRotations;
    std::vector<engine::Ref<engine::SceneObject>> initialParents;
    bool bonesVisible = false;
};

}  // namespace game
