#pragma once
#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

namespace game {

// Transform moves that level events call: hand an object over to another parent, or put it where
// another object is.
class TransformControls : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TransformControls>& type);

    void SetParent(engine::SceneObject* parent);
    void SetParentAndResetTransform(engine::SceneObject* parent);
    void SetPositionToTarget(engine::SceneObject* target);
    void SetPositionAndRotationToTarget(engine::SceneObject* target);
};

}  // namespace game
