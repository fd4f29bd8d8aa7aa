#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/custom_trigger.h"

namespace engine {
class Collider;
class Light;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

// Something a switch drives: the base only keeps whether it is on.
class SwitchResponder : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SwitchResponder>& type);

    virtual void OnTurnedOn() { IsOn = true; }
    virtual void OnTurnedOff() { IsOn = false; }
    bool GetIsOn() const { return IsOn; }

protected:
    bool IsOn = false;
};

// A lamp showing the switch's state in colour, from the first frame on.
class SwitchLightResponder : public SwitchResponder {
public:
    static void Describe(engine::TypeBuilder<SwitchLightResponder>& type);

    engine::Ref<engine::Light> light;        // designer-set
    engine::Color onColor{0, 1, 0, 1};       // designer-set
    engine::Color offColor{1, 0, 0, 1};      // designer-set

    void OnTurnedOn() override;
    void OnTurnedOff() override;

protected:
    void OnStart() override;
};

// An on/off switch driving its responders. Without `canToggle` it only ever turns on, once.
class InteractiveSwitch : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InteractiveSwitch>& type);

    engine::Event<> OnTurnedOn;
    engine::Event<> OnTurnedOff;
    bool canToggle = false;                                 // designer-set
    std::vector<engine::Ref<SwitchResponder>> responders;  // designer-set

    void TurnSwitch();
    bool GetIsOn() const { return IsOn; }

protected:
    void OnEnable() override;
    void OnDisable() override;

    bool IsOn = false;
};

// The pad of a cube switch.
class CubeSwitchDestination : public CustomTrigger {
public:
    static void Describe(engine::TypeBuilder<CubeSwitchDestination>& type);
};

// A switch the player works by pushing a cube onto its pad: touching the pad, the cube glides
// onto the exact spot and the switch turns; a one-shot switch then locks the cube in place.
class CubeSwitch : public InteractiveSwitch {
public:
    static void Describe(engine::TypeBuilder<CubeSwitch>& type);

    engine::Ref<engine::RigidBody> movableCubeRB;       // designer-set
    engine::Ref<engine::SceneObject> destination;       // designer-set: the exact spot
    engine::Ref<CustomTrigger> destinationTrigger;      // designer-set: the pad's volume
    float attractionSpeed = 2;                          // designer-set, m/s

    bool IsLerping() const { return isLerping; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPadEntered(engine::Collider* other);
    engine::Routine Gliding();

    bool isLerping = false;
    bool warnedNoSpeed = false;
    engine::RoutineHandle gliding;
};

}  // namespace game
