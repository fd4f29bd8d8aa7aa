#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class SceneObject;
}

namespace game {

// Keeps its object turned towards a target, each physics step (a cannon's sight, a watching owl).
class LookAtTarget : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LookAtTarget>& type);

    engine::Ref<engine::SceneObject> target;  // designer-set

protected:
    void OnPhysicsStep() override;
};

// A billboard: its forward axis points away from the game camera, so a sign or label placed in
// the world always reads straight on.
class LookTowardsCamera : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LookTowardsCamera>& type);

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    engine::Ref<engine::SceneObject> camTransform;
};

}  // namespace game
