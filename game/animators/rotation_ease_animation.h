#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/easing_type.h"

namespace engine {
class SceneObject;
}

namespace game {

// Turns an object between its rest rotation and a target rotation with an easing; looping, it
// swings back and forth without a pause at either end (a swinging sign, a rocking boat).
class RotationEaseAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RotationEaseAnimation>& type);

    engine::Ref<engine::SceneObject> targetTransform;  // designer-set; empty turns this object
    engine::vec3 targetEuler{0};                        // designer-set, degrees
    float motionDuration = 1;                           // designer-set, seconds
    EasingType motionType;                              // designer-set
    bool loop = false;                                  // designer-set
    bool playOnStart = false;                           // designer-set: heads for the target at start

    void GoToTargetRotation();
    void GoToInitialRotation();
    int CurRotation() const { return curRotation; }

protected:
    void OnStart() override;

private:
    engine::Routine Rotating(engine::quat target);
    engine::SceneObject* Target();

    engine::quat intialRotation = engine::kIdentityRotation;
    int curRotation = 0;
    bool started = false;
};

}  // namespace game
