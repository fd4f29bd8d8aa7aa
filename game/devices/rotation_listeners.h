#pragma once
// The components that turn a rotation switch's value into motion: a part rotating between two
// poses, a platform sliding between two points, a platform spinning with the handle. Each
// follows one switch, listening while enabled.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

class RotationSwitch;

// Turns a part between two poses as the switch's value goes from 0 to 1, holding the end poses
// beyond them.
class InteractiveCappedRotation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InteractiveCappedRotation>& type);

    engine::Ref<RotationSwitch> rotationSwitch;          // designer-set
    engine::Ref<engine::SceneObject> rotatingTransform;  // designer-set
    engine::vec3 minRotation{0};                         // designer-set, local Euler angles
    engine::vec3 maxRotation{0};                         // designer-set, local Euler angles

    void OnValueChanged(float value);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Slides a platform from one point to another as the switch's value goes from 0 to 1, holding
// the end points beyond them.
class InteractivePositionPlatform : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InteractivePositionPlatform>& type);

    engine::Ref<RotationSwitch> rotationSwitch;       // designer-set
    engine::Ref<engine::SceneObject> platform;        // designer-set
    engine::Ref<engine::SceneObject> startTransform;  // designer-set
    engine::Ref<engine::SceneObject> endTransform;    // designer-set

    void OnValueChanged(float value);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Spins a platform with the handle, `rotationSpeed` degrees per degree turned, and on release
// eases it into the first of its snap poses it is close to.
class InteractiveRotationPlatform : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InteractiveRotationPlatform>& type);

    engine::Ref<RotationSwitch> rotationSwitch;          // designer-set
    engine::Ref<engine::SceneObject> platformTransform;  // designer-set
    engine::vec3 rotationVector{0, 1, 0};                // designer-set: axis, own space
    float rotationSpeed = 1;                             // designer-set
    bool canSnap = false;                                // designer-set
    std::vector<engine::vec3> snappingEulers;            // designer-set, in priority order
    float snappingThreshold = 5;                         // designer-set, degrees
    float snapLerpDuration = 0.5f;                       // designer-set, seconds

    void OnDeltaValueChanged(float delta);
    void OnRelease();
    bool IsSnapping() const { return IsRunning(snapping); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Snapping(engine::vec3 target);
    engine::RoutineHandle snapping;
    bool warnedNoAxis = false;
};

}  // namespace game
