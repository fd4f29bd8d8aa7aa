/*
 * Filters the contacts of a trigger volume by the other object's layer and republishes those that
 * pass as events. `triggerOnce` silences later entries only, while stays and exits keep coming.
 */
#include "game/common/custom_trigger.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace game {

void CustomTrigger::Describe(engine::TypeBuilder<CustomTrigger>& type) {
    type.Field("layers", &CustomTrigger::layers)
        .Field("triggerOnce", &CustomTrigger::triggerOnce)
        .Event("OnEnter", &CustomTrigger::OnEnter)
        .Event("OnStay", &CustomTrigger::OnStay)
        .Event("OnExit", &CustomTrigger::OnExit)
        .Method("SetEnabled", &CustomTrigger::SetEnabled)
        .Method("SetTriggerOnce", &CustomTrigger::SetTriggerOnce);
}

void CustomTrigger::OnCreate() {
    triggerCollider = sceneObject.GetComponent<engine::Collider>();
    // A missing collider is only reported; SetEnabled then does nothing.
    if (!triggerCollider)
        engine::Log::Warning("CustomTrigger on " + sceneObject.Path() + " has no collider.");
}

void CustomTrigger::SetEnabled(bool enabled) {
    if (engine::Collider* c = triggerCollider.Get()) c->SetEnabled(enabled);
}

bool CustomTrigger::IsInMask(int targetLayer) const {
    // Wraps any layer number into 0..31 so the shift is always defined. % keeps the sign in C++,
    // hence the added 32: -1 becomes 31, and 33 becomes 1.
    const int bit = ((targetLayer % 32) + 32) % 32;
    return (layers.bits >> bit) & 1u;
}

void CustomTrigger::OnTriggerEnter(engine::Collider& other) {
    if (triggerOnce && triggered) return;
    if (!IsInMask(other.sceneObject.Layer())) return;
    OnEnter.Invoke(&other);
    // Recorded even while `triggerOnce` is off, so switching it on later counts an entry that has
    // already happened. Refused objects return earlier and do not use up the single shot.
    triggered = true;
}

void CustomTrigger::OnTriggerStay(engine::Collider& other) {
    if (IsInMask(other.sceneObject.Layer())) OnStay.Invoke(&other);
}

void CustomTrigger::OnTriggerExit(engine::Collider& other) {
    if (IsInMask(other.sceneObject.Layer())) OnExit.Invoke(&other);
}

}  // namespace game
