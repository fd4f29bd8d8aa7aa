/*
 * Connects a trigger to the creatures that enter it: while enabled it listens for entries, pauses
 * the AI_Controller of whatever came in and then calls on its WaitAtPointBehaviour, if there is
 * one.
 */
#include "game/creatures/ai_waiting_point.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "game/common/custom_trigger.h"
#include "game/creatures/ai_controller.h"
#include "game/creatures/wait_at_point_behaviour.h"

namespace game {

void AIWaitingPoint::Describe(engine::TypeBuilder<AIWaitingPoint>& type) {
    type.Field("trigger", &AIWaitingPoint::trigger);
}

void AIWaitingPoint::OnEnable() {
    if (!trigger) trigger = sceneObject.GetComponent<CustomTrigger>();
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &AIWaitingPoint::OnCreatureEnter);
    else engine::Log::Warning("AIWaitingPoint on " + sceneObject.Path() + " has no trigger; no creature stops here.");
}

void AIWaitingPoint::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &AIWaitingPoint::OnCreatureEnter);
}

// The controller is looked up on the very object that owns the collider; a collider without one
// there is ignored. The pause outlasts the visit, as nothing in this class lifts it.
void AIWaitingPoint::OnCreatureEnter(engine::Collider* collider) {
    if (!collider) return;
    engine::SceneObject& creature = collider->sceneObject;
    AI_Controller* controller = creature.GetComponent<AI_Controller>();
    if (!controller) return;
    if (!controller->IsPaused()) controller->PauseMovement(true);
    if (auto* waiter = creature.GetComponent<WaitAtPointBehaviour>()) waiter->MoveToPoint();
}

}  // namespace game
