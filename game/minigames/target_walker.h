#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

// Walks a moving cannon target round a loop of points on the ground, turning toward the next
// one, and drives its animator's walk blend; paused, it stands where it is.
class TargetWalker : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TargetWalker>& type);

    std::vector<engine::Ref<engine::SceneObject>> waypoints;  // designer-set, walked in order
    float speed = 1.2f;                                       // designer-set, m/s
    float turnSpeed = 240;                                    // designer-set, degrees/s
    engine::Ref<engine::Animator> animator;                   // designer-set, may be empty
    std::string moveBlendName = "Move Blend";                 // designer-set
    bool pausedAtStart = false;                               // designer-set

    void PauseMovement(bool value);
    bool IsPaused() const { return paused; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void SetBlend(float value);

    size_t next = 0;
    bool paused = false;
};

}  // namespace game
