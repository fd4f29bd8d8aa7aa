#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Collider;
class RigidBody;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class CustomTrigger;

// A capstan the player turns by walking against it: measures how far its handle has turned about
// the world's up axis and counts it up while the player stands in a positive volume, down in a
// negative one. Listeners turn the value into motion.
class RotationSwitch : public engine::Component {
public:
    using OnValueChangedEvent = engine::Event<float>;
    static void Describe(engine::TypeBuilder<RotationSwitch>& type);

    OnValueChangedEvent OnValueChanged;       // the normalised value, every frame the handle turns
    OnValueChangedEvent OnDeltaValueChanged;  // the signed turn of this frame, degrees
    engine::Event<> OnRelease;                // the player has stopped turning

    bool capped = false;            // designer-set: freeze the handle at the limits and when idle
    float minValue = 0;             // designer-set, degrees
    float maxValue = 720;           // designer-set, degrees
    float releaseCheckDelay = 0.01f;  // designer-set, seconds
    engine::Ref<engine::SceneObject> pushingSwitch;  // designer-set: the handle
    engine::Ref<engine::RigidBody> rb;               // designer-set: the handle's body
    std::vector<engine::Ref<CustomTrigger>> positiveTriggers;  // designer-set
    std::vector<engine::Ref<CustomTrigger>> negativeTriggers;  // designer-set
    bool canSnap = false;                       // designer-set
    std::vector<engine::vec3> snappingEulers;   // designer-set, in priority order
    float snappingThreshold = 5;                // designer-set, degrees
    float snapLerpDuration = 0.5f;              // designer-set, seconds

    // The value mapped from [minValue, maxValue] onto [0, 1], not clamped.
    float GetSwitchValue() const;
    void SetCurValue(float value) { curValue = value; }
    float GetDelta() const { return deltaAngle; }
    engine::Transform* GetRotationHandle() const;
    float GetMinValue() const { return minValue; }
    float GetMaxValue() const { return maxValue; }
    float GetCurValue() const { return curValue; }
    engine::RigidBody* GetRb() const;

    bool IsPushing() const { return pushing; }
    bool IsReleased() const { return released; }
    bool InPositiveTrigger() const { return positiveCount > 0; }
    bool InNegativeTrigger() const { return negativeCount > 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void OnPositiveEnter(engine::Collider* other);
    void OnPositiveExit(engine::Collider* other);
    void OnNegativeEnter(engine::Collider* other);
    void OnNegativeExit(engine::Collider* other);
    engine::vec3 HandleForward() const;
    void UpdateFreezing();
    engine::Routine CheckingPushState();
    engine::Routine Snapping(engine::vec3 target);

    // Players inside each kind of volume: walking from one volume into the next of its kind
    // keeps the direction.
    int positiveCount = 0;
    int negativeCount = 0;
    float curValue = 0;
    float deltaAngle = 0;
    float prevDeltaAngle = 0;
    engine::vec3 prevForward{0, 0, 1};
    bool pushing = false;
    bool released = true;
    bool checkingPushState = false;
    bool warnedEmptyRange = false;
    engine::RoutineHandle snapping;
    engine::RoutineHandle releaseCheck;
};

}  // namespace game
