#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class LevelManager;

// Ends the level it is placed in: wipes the level's saved progress and announces the end.
class LevelTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelTrigger>& type);

    void LevelCompleted();
    void WipeLevelSavedData();

protected:
    void OnCreate() override;

private:
    engine::Ref<LevelManager> levelManager;
    bool completed = false;
};

}  // namespace game
