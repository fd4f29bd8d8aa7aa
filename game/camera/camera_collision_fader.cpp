/*
 * Fades scenery that stands between the camera and the player. A trigger volume reports colliders
 * to Entered and Left, which count contacts per FadebleObject: the first contact fades it, the
 * last exit restores it. OnLateUpdate drops entries whose object is gone or inactive, then
 * Stretching fits the volume to the current line from camera to player. The listeners live from
 * OnEnable to OnDisable, which also restores what is still faded.
 */
#include "game/camera/camera_collision_fader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/camera/camera_rig.h"
#include "game/camera/fadeble_object.h"
#include "game/common/custom_trigger.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec3;

void CameraCollisionFader::Describe(engine::TypeBuilder<CameraCollisionFader>& type) {
    type.Field("trigger", &CameraCollisionFader::trigger)
        .Field("cameraTransform", &CameraCollisionFader::cameraTransform)
        .Field("target", &CameraCollisionFader::target)
        .Field("volumeWidth", &CameraCollisionFader::volumeWidth)
        .Field("targetMargin", &CameraCollisionFader::targetMargin)
        .Field("nearMargin", &CameraCollisionFader::nearMargin);
}

void CameraCollisionFader::OnEnable() {
    CustomTrigger* t = trigger.Get();
    if (!t) return;
    t->OnEnter.AddListener(this, &CameraCollisionFader::Entered);
    t->OnExit.AddListener(this, &CameraCollisionFader::Left);
    // Kept apart from the designer field, so OnDisable unsubscribes from the trigger that was
    // joined even if the field has changed since.
    listening = t;
}

void CameraCollisionFader::OnDisable() {
    if (CustomTrigger* t = listening.Get()) {
        t->OnEnter.RemoveListener(this, &CameraCollisionFader::Entered);
        t->OnExit.RemoveListener(this, &CameraCollisionFader::Left);
    }
    listening.Reset();
    // The volume's pairs end without exits: everything it faded comes back.
    for (FadedObject& f : fadedObjects)
        if (FadebleObject* o = f.object.Get()) o->FadeObjects(false);
    fadedObjects.clear();
}

namespace {
FadebleObject* FadebleOf(engine::Collider* other) {
    if (!other) return nullptr;
    // A building's collider may sit on one of its parts: the building fades as a whole.
    return other->sceneObject.GetComponentInParent<FadebleObject>();
}
}  // namespace

void CameraCollisionFader::Entered(engine::Collider* other) {
    FadebleObject* o = FadebleOf(other);
    if (!o) return;
    for (FadedObject& f : fadedObjects)
        if (f.object.Get() == o) {
            // Another collider of an object already faded: with two of them inside, contacts is 2
            // and the first exit only brings it down to 1.
            ++f.contacts;
            return;
        }
    fadedObjects.push_back({o, 1});
    o->FadeObjects(true);
}

void CameraCollisionFader::Left(engine::Collider* other) {
    FadebleObject* o = FadebleOf(other);
    if (!o) return;
    // An exit for an object no longer listed, such as one OnLateUpdate has dropped, runs through
    // the loop and changes nothing.
    for (auto it = fadedObjects.begin(); it != fadedObjects.end(); ++it) {
        if (it->object.Get() != o) continue;
        if (--it->contacts > 0) return;
        fadedObjects.erase(it);
        o->FadeObjects(false);
        return;
    }
}

engine::SceneObject* CameraCollisionFader::Camera() const {
    if (engine::SceneObject* c = cameraTransform.Get()) return c;
    CameraRig* rig = CameraRig::Instance.Get();
    engine::Camera* cam = rig ? rig->Cam() : nullptr;
    return cam ? &cam->sceneObject : nullptr;
}

engine::SceneObject* CameraCollisionFader::Target() const {
    if (engine::SceneObject* t = target.Get()) return t;
    RigidPlayerController* player = RigidPlayerController::Instance.Get();
    return player ? &player->sceneObject : nullptr;
}

void CameraCollisionFader::OnLateUpdate() {
    // Scenery switched off or destroyed ends its pair without an exit; it restored itself.
    std::erase_if(fadedObjects, [](const FadedObject& f) {
        const FadebleObject* o = f.object.Get();
        return !o || !o->sceneObject.ActiveInHierarchy();
    });
    Stretching();
}

void CameraCollisionFader::Stretching() {
    CustomTrigger* t = trigger.Get();
    engine::SceneObject* cam = Camera();
    engine::SceneObject* player = Target();
    if (!t || !cam || !player) return;
    const vec3 from = cam->transform.Position();
    const vec3 to = player->transform.Position();
    const vec3 line = to - from;
    const float distance = glm::length(line);
    // With 10 m between camera and player and the default margins, length is 10 - 0.3 - 1 = 8.7;
    // the centre lies 0.3 + 4.35 = 4.65 m from the camera and the box spans 0.3 m to 9 m.
    const float length = distance - nearMargin - targetMargin;
    // Too little room, or a position that is not finite: the volume keeps its last place and size.
    // The negated test also catches NaN.
    if (!(length > 0.05f) || !std::isfinite(length)) return;
    const vec3 dir = line / distance;
    engine::SceneObject& volume = t->sceneObject;
    volume.transform.SetPosition(from + dir * (nearMargin + length * 0.5f));
    // When dir is almost vertical, Up would be nearly parallel to it and leave the roll undefined,
    // so Forward serves as the reference.
    volume.transform.SetRotation(engine::LookRotation(dir, std::abs(dir.y) > 0.99f ? engine::axis::Forward
                                                                                   : engine::axis::Up));
    if (auto* box = volume.GetComponent<engine::BoxCollider>()) {
        const vec3 size{volumeWidth, volumeWidth, length};
        // Reshaping rebuilds the physics shape: only when the length really changed.
        if (glm::length(box->size - size) > 0.05f) box->SetSize(size);
    }
}

}  // namespace game
