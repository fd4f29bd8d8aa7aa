#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class SceneObject;
}

namespace game {

enum class FollowUpdateMode { Update = 0, FixedUpdate = 1, LateUpdate = 2 };

// Puts its object where a target is, at the moment chosen: each frame, each physics step or each
// late frame; optionally with the target's rotation, whole or axis by axis.
class FollowTarget : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FollowTarget>& type);

    engine::Ref<engine::SceneObject> target;  // designer-set
    FollowUpdateMode updateMode = FollowUpdateMode::Update;
    bool followRotation = false;
    bool customRotation = false;
    bool followXRotation = false;
    bool followYRotation = false;
    bool followZRotation = false;

protected:
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnLateUpdate() override;

private:
    void Following();
};

}  // namespace game
