/*
 * Turns objects along a direction taken from two world positions, and leaves the rotation alone
 * while the reference behind that direction is empty.
 */
#include "game/animators/look_at_target.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/camera/camera_rig.h"

namespace game {

namespace {
void Facing(engine::Transform& self, engine::vec3 direction) {
    // Under a squared length of 1e-10, about 0.00001 units apart, there is no usable direction and
    // normalizing could give NaN, so the old rotation stays.
    if (glm::dot(direction, direction) < 1e-10f) return;
    direction = glm::normalize(direction);
    // A look direction nearly parallel to Up leaves the roll undefined, so for (0, 1, 0) Forward
    // serves as the up hint.
    self.SetRotation(engine::LookRotation(direction, std::abs(direction.y) > 0.999f ? engine::axis::Forward
                                                                                     : engine::axis::Up));
}
}  // namespace

void LookAtTarget::Describe(engine::TypeBuilder<LookAtTarget>& type) { type.Field("target", &LookAtTarget::target); }

void LookAtTarget::OnPhysicsStep() {
    if (engine::SceneObject* t = target.Get()) Facing(transform, t->transform.Position() - transform.Position());
}

void LookTowardsCamera::Describe(engine::TypeBuilder<LookTowardsCamera>&) {}

// The camera is looked up once; with no rig or camera at this moment the reference stays empty and
// OnLateUpdate does nothing.
void LookTowardsCamera::OnStart() {
    CameraRig* rig = CameraRig::Instance.Get();
    if (engine::Camera* cam = rig ? rig->Cam() : nullptr) camTransform = &cam->sceneObject;
}

void LookTowardsCamera::OnLateUpdate() {
    if (engine::SceneObject* cam = camTransform.Get()) Facing(transform, transform.Position() - cam->transform.Position());
}

}  // namespace game
