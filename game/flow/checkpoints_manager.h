#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class Checkpoint;

// The level's ordered checkpoints: saves the one last entered and places the player there when
// the level's camera is ready.
class CheckpointsManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CheckpointsManager>& type);
    static inline engine::Ref<CheckpointsManager> Instance;

    std::vector<engine::Ref<Checkpoint>> checkpoints;  // designer-ordered

    void SetCurrentCheckpoint(Checkpoint* checkpoint);
    Checkpoint* GetCurrentCheckpoint() const { return GetCheckpoint(curCheckpointIndex); }
    Checkpoint* GetCheckpoint(int index) const;
    int CurrentIndex() const { return curCheckpointIndex; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void PlacePlayer();
    int curCheckpointIndex = 0;
    std::unordered_map<const Checkpoint*, int> checkpointsIndexDictionary;
};

}  // namespace game
