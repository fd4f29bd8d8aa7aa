#pragma once
#include "engine/core/routine.h"
#include "game/common/easing_type.h"
#include "game/minigames/cannon_target.h"

namespace game {

enum class AnimationTypes : int32_t { EnableDisable = 0, Rotation = 1 };

// A board on a post: it flips up from lying flat (or simply appears) when shown and flips back
// down when hit or timed out. While it flips up it takes hits only from a quarter of the way.
class BullseyeTarget : public CannonTarget {
public:
    static void Describe(engine::TypeBuilder<BullseyeTarget>& type);

    engine::Ref<engine::SceneObject> targetPivotTransform;  // designer-set: the board
    AnimationTypes animationType = AnimationTypes::Rotation;  // designer-set
    engine::vec3 targetHitRotation{-90, 0, 0};  // designer-set: the board lying down, degrees
    EasingType showMotionType;                 // designer-set: both flips

    void HideTarget() override;
    void ShowTarget(float duration) override;

protected:
    void OnEnable() override;

private:
    engine::Routine Flipping(engine::quat to, float duration, bool showing);

    engine::RoutineHandle showing;
    engine::RoutineHandle hiding;
};

}  // namespace game
