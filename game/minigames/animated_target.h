#pragma once
#include <string>

#include "engine/core/routine.h"
#include "game/minigames/cannon_target.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

class AI_Controller;

// A walking creature as a target: shown, it gets up and walks on, taking hits once a quarter of
// its show animation has passed; hit or hidden, it stops and falls over.
class AnimatedTarget : public CannonTarget {
public:
    static void Describe(engine::TypeBuilder<AnimatedTarget>& type);

    engine::Ref<engine::Animator> animator;  // designer-set
    engine::Ref<AI_Controller> aiCtrl;       // designer-set: the creature's brain, which walks it
    std::string walkingParamName = "Walk";   // designer-set: animator trigger
    std::string deathParamName = "Die";      // designer-set: animator trigger

    void ShowTarget(float duration) override;
    void HideTarget() override;
    bool IsAlive() const { return alive; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void PauseWalker(bool paused);

    bool alive = false;

private:
    engine::Routine GettingUp();
    engine::Routine FallingDown();
    void Trigger(int id);

    int walkingParamId = 0;
    int deathParamId = 0;
    engine::RoutineHandle showing;
    engine::RoutineHandle hiding;
};

}  // namespace game
