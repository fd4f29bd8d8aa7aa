/*
 * Filters a trigger volume's contacts by the other object's ObjectType and republishes those that
 * pass as OnEnter, OnStay and OnExit. `triggerOnce` limits entering alone; stays and exits are
 * still reported after the first entry.
 */
#include "game/common/custom_object_type_trigger.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace game {

void CustomObjectTypeTrigger::Describe(engine::TypeBuilder<CustomObjectTypeTrigger>& type) {
    type.Field("objectTypes", &CustomObjectTypeTrigger::objectTypes)
        .Field("triggerOnce", &CustomObjectTypeTrigger::triggerOnce)
        .Event("OnEnter", &CustomObjectTypeTrigger::OnEnter)
        .Event("OnStay", &CustomObjectTypeTrigger::OnStay)
        .Event("OnExit", &CustomObjectTypeTrigger::OnExit);
}

void CustomObjectTypeTrigger::OnCreate() { collider = sceneObject.GetComponent<engine::Collider>(); }

bool CustomObjectTypeTrigger::IsInMask(ObjectTypes targetType) const {
    // With objectTypes CannonBall (1), a DestructableWall gives 2 & ~1 = 2 and is refused. Default
    // (0) has no flags and passes every mask, and a mask of Everything (-1) lets each type
    // through.
    return (static_cast<int32_t>(targetType) & ~static_cast<int32_t>(objectTypes)) == 0;
}

bool CustomObjectTypeTrigger::Accepts(engine::Collider& other) const {
    const ObjectType* t = other.sceneObject.GetComponent<ObjectType>();
    // An object without an ObjectType is refused, even when the mask is Everything.
    return t && IsInMask(t->type);
}

void CustomObjectTypeTrigger::OnTriggerEnter(engine::Collider& other) {
    if (triggerOnce && triggered) return;
    if (!Accepts(other)) return;
    OnEnter.Invoke(&other);
    triggered = true;
}

void CustomObjectTypeTrigger::OnTriggerStay(engine::Collider& other) {
    if (Accepts(other)) OnStay.Invoke(&other);
}

void CustomObjectTypeTrigger::OnTriggerExit(engine::Collider& other) {
    if (Accepts(other)) OnExit.Invoke(&other);
}

}  // namespace game
