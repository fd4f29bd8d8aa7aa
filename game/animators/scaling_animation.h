#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/easing_type.h"

namespace engine {
class SceneObject;
}

namespace game {

// Scales a list of objects one after another, each from where it stands to the target scale,
// with a pause after each (pieces of a rock crumbling in turn, stars popping up one by one).
class ScalingAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ScalingAnimation>& type);

    std::vector<engine::Ref<engine::SceneObject>> transforms;  // designer-set
    engine::vec3 startScale{0};                                 // designer-set
    engine::vec3 targetScale{1};                                // designer-set
    float scaleDuration = 0.5f;                                 // designer-set, seconds
    float delayBetweenTransforms = 0.1f;                        // designer-set, seconds
    EasingType motionType;                                      // designer-set
    engine::Event<> OnScaleStart;
    engine::Event<> OnScaleComplete;

    void Scale();

private:
    engine::Routine Scaling();
    engine::RoutineHandle scaling;
};

}  // namespace game
