/*
 * Offers parent and pose changes as registered methods that act at once, with no easing; a null
 * target leaves the object where it is, while a null parent is passed on as no parent.
 */
#include "game/animators/transform_controls.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace game {

void TransformControls::Describe(engine::TypeBuilder<TransformControls>& type) {
    type.Method("SetParent", &TransformControls::SetParent)
        .Method("SetParentAndResetTransform", &TransformControls::SetParentAndResetTransform)
        .Method("SetPositionToTarget", &TransformControls::SetPositionToTarget)
        .Method("SetPositionAndRotationToTarget", &TransformControls::SetPositionAndRotationToTarget);
}

void TransformControls::SetParent(engine::SceneObject* parent) {
    transform.SetParent(parent ? &parent->transform : nullptr, true);
}

void TransformControls::SetParentAndResetTransform(engine::SceneObject* parent) {
    SetParent(parent);
    // The pose is local, so the new parent must be set first: zero and identity then put the
    // object on the parent's own origin and axes. Scale is not written here.
    transform.SetLocalPose(engine::vec3(0), engine::kIdentityRotation);
}

void TransformControls::SetPositionToTarget(engine::SceneObject* target) {
    if (target) transform.SetPosition(target->transform.Position());
}

void TransformControls::SetPositionAndRotationToTarget(engine::SceneObject* target) {
    if (target) transform.SetPositionAndRotation(target->transform.Position(), target->transform.Rotation());
}

}  // namespace game
