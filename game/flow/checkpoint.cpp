/*
 * Reports itself to its manager as the current checkpoint when its trigger is entered, and gives
 * the position to restart from. It listens while enabled, and an entry before Initialize has
 * supplied a manager does nothing.
 */
#include "game/flow/checkpoint.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "game/common/custom_trigger.h"
#include "game/flow/checkpoints_manager.h"

namespace game {

void Checkpoint::Describe(engine::TypeBuilder<Checkpoint>& type) {
    type.Field("checkpointPosition", &Checkpoint::checkpointPosition)
        .Field("trigger", &Checkpoint::trigger);
}

// Falls back to the checkpoint's own position when no separate object is set.
engine::vec3 Checkpoint::GetCheckpointPosition() const {
    const engine::SceneObject* p = checkpointPosition.Get();
    return p ? p->transform.Position() : transform.Position();
}

void Checkpoint::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &Checkpoint::OnEntered);
}

void Checkpoint::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &Checkpoint::OnEntered);
}

void Checkpoint::OnEntered(engine::Collider*) {
    if (CheckpointsManager* m = checkpointsManager.Get()) m->SetCurrentCheckpoint(this);
}

}  // namespace game
