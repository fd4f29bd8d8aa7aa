/*
 * Copies a target's world position, and optionally its rotation, onto this object. The three
 * engine callbacks all lead to the same copying step, and the chosen mode lets just one of them
 * through, so the designer decides when in the frame the copy happens.
 */
#include "game/animators/follow_target.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"

namespace game {

void FollowTarget::Describe(engine::TypeBuilder<FollowTarget>& type) {
    // These names are the spellings for updateMode in data, so the enum is registered along with
    // the fields.
    engine::RegisterEnum<FollowUpdateMode>({{"Update", FollowUpdateMode::Update},
                                            {"FixedUpdate", FollowUpdateMode::FixedUpdate},
                                            {"LateUpdate", FollowUpdateMode::LateUpdate}});
    type.Field("target", &FollowTarget::target)
        .Field("updateMode", &FollowTarget::updateMode)
        .Field("followRotation", &FollowTarget::followRotation)
        .Field("customRotation", &FollowTarget::customRotation)
        .Field("followXRotation", &FollowTarget::followXRotation)
        .Field("followYRotation", &FollowTarget::followYRotation)
        .Field("followZRotation", &FollowTarget::followZRotation);
}

void FollowTarget::OnUpdate() {
    if (updateMode == FollowUpdateMode::Update) Following();
}
void FollowTarget::OnPhysicsStep() {
    if (updateMode == FollowUpdateMode::FixedUpdate) Following();
}
void FollowTarget::OnLateUpdate() {
    if (updateMode == FollowUpdateMode::LateUpdate) Following();
}

void FollowTarget::Following() {
    engine::SceneObject* t = target.Get();
    // Without a target the object stays where it is.
    if (!t) return;
    transform.SetPosition(t->transform.Position());
    // Full rotation takes priority: when followRotation is set, customRotation and the axis
    // switches have no effect.
    if (followRotation) {
        transform.SetRotation(t->transform.Rotation());
    } else if (customRotation) {
        const engine::vec3 theirs = t->transform.EulerAngles();
        // Starts from this object's own angles so that unselected axes keep theirs. With mine (10,
        // 20, 30), theirs (0, 90, 0) and Y alone selected, the result is (10, 90, 30).
        engine::vec3 mine = transform.EulerAngles();
        if (followXRotation) mine.x = theirs.x;
        if (followYRotation) mine.y = theirs.y;
        if (followZRotation) mine.z = theirs.z;
        transform.SetEulerAngles(mine);
    }
}

}  // namespace game
