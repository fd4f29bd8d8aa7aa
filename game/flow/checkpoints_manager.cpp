#include "game/flow/checkpoints_manager.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/camera/camera_rig.h"
#include "game/common/save_keys.h"
#include "game/flow/checkpoint.h"
#include "game/player/rigid_player_controller.h"

namespace game {

void CheckpointsManager::Describe(engine::TypeBuilder<CheckpointsManager>& type) {
    type.Field("checkpoints", &CheckpointsManager::checkpoints);
}

void CheckpointsManager::OnCreate() { Instance = this; }

void CheckpointsManager::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void CheckpointsManager::OnStart() {
    if (CameraRig* rig = CameraRig::Instance.Get()) {
        // The player must stand at the checkpoint before anyone else hears the camera is ready;
        // the other listeners subscribe in their own start, so go to the front of the list.
        rig->OnInitialized.AddListener(this, &CheckpointsManager::PlacePlayer);
        rig->OnInitialized.MoveToFront(this, &CheckpointsManager::PlacePlayer);
    }
    for (size_t i = 0; i < checkpoints.size(); ++i)
        if (Checkpoint* c = checkpoints[i].Get()) {
            c->Initialize(this);
            checkpointsIndexDictionary[c] = static_cast<int>(i);
        }
}

Checkpoint* CheckpointsManager::GetCheckpoint(int index) const {
    if (index < 0 || index >= static_cast<int>(checkpoints.size())) return nullptr;
    return checkpoints[static_cast<size_t>(index)].Get();
}

void CheckpointsManager::SetCurrentCheckpoint(Checkpoint* checkpoint) {
    auto it = checkpointsIndexDictionary.find(checkpoint);
    if (it == checkpointsIndexDictionary.end()) return;
    if (it->second == curCheckpointIndex) return;
    curCheckpointIndex = it->second;
    engine::Store::SetInt(SaveKeys::CheckpointIndex, curCheckpointIndex);
    engine::Store::Flush();
}

void CheckpointsManager::PlacePlayer() {
    const int stored = engine::Store::GetInt(SaveKeys::CheckpointIndex, 0);
    // Taken even when out of range, so that the next checkpoint walked into (checkpoint 0 at the
    // level start included) replaces the bad value instead of matching the default.
    curCheckpointIndex = stored;
    // A stored index outside the list (a rebuilt level, a damaged store) keeps the level start.
    if (stored < 0 || stored >= static_cast<int>(checkpoints.size())) {
        engine::Log::Warning("Current saved checkpoint index is out of checkpoints list range!");
        return;
    }
    Checkpoint* checkpoint = GetCheckpoint(stored);
    RigidPlayerController* player = RigidPlayerController::Instance.Get();
    if (!checkpoint || !player) return;
    const engine::vec3 target = checkpoint->GetCheckpointPosition();
    if (engine::RigidBody* body = player->Body()) {
        body->SetVelocity(engine::vec3(0));
        body->Teleport(target, player->transform.Rotation());
    } else {
        player->transform.SetPosition(target);
    }
    if (CameraRig* rig = CameraRig::Instance.Get()) rig->WarpCamFollow(player->transform.Position());
}

}  // namespace game
