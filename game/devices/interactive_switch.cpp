/*
 * A switch keeps one on/off state and announces its changes through two events, to which it
 * subscribes its responders while enabled. Responders hold their own copy of the state, and the
 * lamp takes its colour from that copy. The cube switch ends in the same TurnSwitch by a longer
 * way: the cube touches the pad, a routine glides it to the spot over physics steps, and the
 * switch turns on arrival.
 */
#include "game/devices/interactive_switch.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/light.h"
#include "game/devices/device_motion.h"

namespace game {

using engine::vec3;

void SwitchResponder::Describe(engine::TypeBuilder<SwitchResponder>& type) {
    type.Method("OnTurnedOn", &SwitchResponder::OnTurnedOn).Method("OnTurnedOff", &SwitchResponder::OnTurnedOff);
}

void SwitchLightResponder::Describe(engine::TypeBuilder<SwitchLightResponder>& type) {
    type.Base<SwitchResponder>()
        .Field("light", &SwitchLightResponder::light)
        .Field("onColor", &SwitchLightResponder::onColor)
        .Field("offColor", &SwitchLightResponder::offColor);
}

void SwitchLightResponder::OnStart() {
    // Coloured from the current state, since the switch may have turned before this start runs.
    if (engine::Light* l = light.Get()) l->color = IsOn ? onColor : offColor;
}

void SwitchLightResponder::OnTurnedOn() {
    // The override replaces the base method, so it has to keep the state itself.
    IsOn = true;
    if (engine::Light* l = light.Get()) l->color = onColor;
}

void SwitchLightResponder::OnTurnedOff() {
    IsOn = false;
    if (engine::Light* l = light.Get()) l->color = offColor;
}

// ---------------------------------------------------------------------------------------------

void InteractiveSwitch::Describe(engine::TypeBuilder<InteractiveSwitch>& type) {
    type.Event("OnTurnedOn", &InteractiveSwitch::OnTurnedOn)
        .Event("OnTurnedOff", &InteractiveSwitch::OnTurnedOff)
        .Field("canToggle", &InteractiveSwitch::canToggle)
        .Field("responders", &InteractiveSwitch::responders)
        .Method("TurnSwitch", &InteractiveSwitch::TurnSwitch);
}

// Subscribing does not pass on the present state; a responder first hears of the switch at its
// next turn.
void InteractiveSwitch::OnEnable() {
    for (const auto& r : responders)
        if (SwitchResponder* responder = r.Get()) {
            // A pointer to a virtual method calls the object's own override, so a lamp in the list
            // changes colour.
            OnTurnedOn.AddListener(responder, &SwitchResponder::OnTurnedOn);
            OnTurnedOff.AddListener(responder, &SwitchResponder::OnTurnedOff);
        }
}

void InteractiveSwitch::OnDisable() {
    // Walks the list as it is now: a responder taken out since OnEnable is not unsubscribed here.
    for (const auto& r : responders)
        if (SwitchResponder* responder = r.Get()) {
            OnTurnedOn.RemoveListener(responder, &SwitchResponder::OnTurnedOn);
            OnTurnedOff.RemoveListener(responder, &SwitchResponder::OnTurnedOff);
        }
}

void InteractiveSwitch::TurnSwitch() {
    if (canToggle) {
        // Changed before the event, so a listener that asks GetIsOn gets the new state.
        IsOn = !IsOn;
        if (IsOn) OnTurnedOn.Invoke();
        else OnTurnedOff.Invoke();
        return;
    }
    if (IsOn) return;
    IsOn = true;
    OnTurnedOn.Invoke();
}

// ---------------------------------------------------------------------------------------------

void CubeSwitchDestination::Describe(engine::TypeBuilder<CubeSwitchDestination>& type) {
    type.Base<CustomTrigger>();
}

void CubeSwitch::Describe(engine::TypeBuilder<CubeSwitch>& type) {
    type.Base<InteractiveSwitch>()
        .Field("movableCubeRB", &CubeSwitch::movableCubeRB)
        .Field("destination", &CubeSwitch::destination)
        .Field("destinationTrigger", &CubeSwitch::destinationTrigger)
        .Field("attractionSpeed", &CubeSwitch::attractionSpeed);
}

void CubeSwitch::OnEnable() {
    // The override hides the base version; without this call the responders would not be
    // connected.
    InteractiveSwitch::OnEnable();
    if (CustomTrigger* pad = destinationTrigger.Get()) pad->OnEnter.AddListener(this, &CubeSwitch::OnPadEntered);
}

void CubeSwitch::OnDisable() {
    InteractiveSwitch::OnDisable();
    if (CustomTrigger* pad = destinationTrigger.Get()) pad->OnEnter.RemoveListener(this, &CubeSwitch::OnPadEntered);
}

void CubeSwitch::OnPadEntered(engine::Collider* other) {
    engine::RigidBody* cube = movableCubeRB.Get();
    // Compares objects by their transforms, so a collider on a child of the cube does not count.
    // Touches during a glide are dropped.
    if (isLerping || !other || !cube || &other->transform != &cube->transform) return;
    if (!destination) {
        engine::Log::Warning("CubeSwitch on " + sceneObject.Path() + " has no destination.");
        return;
    }
    // Set before the routine starts, because the routine clears it on its own way out.
    isLerping = true;
    StopRoutine(gliding);
    gliding = StartRoutine(Gliding());
}

engine::Routine CubeSwitch::Gliding() {
    engine::RigidBody* cube = movableCubeRB.Get();
    if (!cube || !destination) {
        isLerping = false;
        co_return;
    }
    const vec3 start = cube->Position();
    const float distance = glm::distance(start, destination->transform.Position());
    if (!(attractionSpeed > 0) && !warnedNoSpeed) {
        warnedNoSpeed = true;
        engine::Log::Warning("CubeSwitch on " + sceneObject.Path() + " has no attraction speed: the cube jumps to its spot.");
    }
    // Fixed from the distance at the start: 3 m at 2 m/s take 1.5 s, also if the destination moves
    // meanwhile.
    const double duration = attractionSpeed > 0 ? distance / attractionSpeed : 0.0;
    const double begin = devices::StepClock();
    // A zero duration gives progress 1 at once; the loop is skipped and the cube is placed below.
    for (float t = devices::Progress(0, duration); t < 1;) {
        co_await engine::NextPhysicsStep();
        // Looked up again after the wait, as the cube or the destination may be gone by then.
        cube = movableCubeRB.Get();
        if (!cube || !destination) {
            isLerping = false;
            co_return;
        }
        t = devices::Progress(devices::StepClock() - begin, duration);
        const vec3 target = destination->transform.Position();
        cube->transform.SetPosition(start + (target - start) * t);
    }
    cube->transform.SetPosition(destination->transform.Position());
    isLerping = false;
    // Speed left over from the push would carry the cube off the spot.
    cube->SetVelocity(vec3(0));
    cube->SetAngularVelocity(vec3(0));
    TurnSwitch();
    // Locked after the turn. A toggling switch leaves the cube free, so it can be pushed off and
    // on again to turn the switch back.
    if (!canToggle) cube->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

}  // namespace game
