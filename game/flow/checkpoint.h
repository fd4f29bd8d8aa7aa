#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class CheckpointsManager;
class CustomTrigger;

// A place the player restarts from once its trigger has been walked into.
class Checkpoint : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Checkpoint>& type);

    engine::Ref<engine::SceneObject> checkpointPosition;  // designer-set
    engine::Ref<CustomTrigger> trigger;                   // designer-set

    void Initialize(CheckpointsManager* manager) { checkpointsManager = manager; }
    engine::vec3 GetCheckpointPosition() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnEntered(engine::Collider* other);
    engine::Ref<CheckpointsManager> checkpointsManager;
};

}  // namespace game
