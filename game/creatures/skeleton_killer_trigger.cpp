/*
 * Listens to a trigger volume while enabled and makes a skeleton that enters it fall apart.
 */
#include "game/creatures/skeleton_killer_trigger.h"

#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "game/creatures/skeleton_target.h"

namespace game {

void SkeletonKillerTrigger::Describe(engine::TypeBuilder<SkeletonKillerTrigger>& type) {
    type.Field("trigger", &SkeletonKillerTrigger::trigger);
}

void SkeletonKillerTrigger::OnEnable() {
    // Paired with the removal in OnDisable, so switching the component off and on does not leave
    // two listeners behind.
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &SkeletonKillerTrigger::OnEntered);
}

void SkeletonKillerTrigger::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &SkeletonKillerTrigger::OnEntered);
}

void SkeletonKillerTrigger::OnEntered(engine::Collider* other) {
    if (!other) return;
    // The skeleton's volume may sit on a child of the object that carries it.
    auto* skeleton = other->sceneObject.GetComponentInParent<SkeletonTarget>();
    // Colliders without a skeleton above them are ignored, as are skeletons already in pieces.
    if (skeleton && !skeleton->IsBonesVisible()) skeleton->ShowBones();
}

}  // namespace game
