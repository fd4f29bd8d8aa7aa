/*
 * Switches a creature between calm and alert by listening to its sensor and passing each change on
 * as an event. StartBehavior ties the parts together: the sensor's enter, stay and exit events
 * drive the handlers here, the handlers change `states`, and the events of `states` start movement
 * in AI_Navigation and resize the sensor. StopBehavior and OnDisable take that wiring apart, and
 * `ctrlActive` keeps it from being laid twice. OnCreate has to find the navigation and the sensor
 * before StartBehavior can do anything. The navigation calls back through StartMovementBlend when
 * a leg begins or ends.
 */
#include "game/creatures/ai_controller.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "game/creatures/ai_navigation.h"
#include "game/creatures/proximity_sensor.h"
#include "game/player/rigid_player_controller.h"

namespace game {

void AI_States::Describe(engine::TypeBuilder<AI_States>& type) {
    type.Event("OnAlert", &AI_States::OnAlert)
        .Event("OnIdle", &AI_States::OnIdle)
        .Field("currentAwarnessState", &AI_States::currentAwarnessState)
        .Field("returnToIdleTime", &AI_States::returnToIdleTime);
}

// The state is stored before the event goes out, so a listener that reads it sees the new one.
void AI_States::SetCurrentState(AwarnessState state) {
    currentAwarnessState = state;
    if (state == AwarnessState::Alert) OnAlert.Invoke();
    else OnIdle.Invoke();
}

void AI_Controller::Describe(engine::TypeBuilder<AI_Controller>& type) {
    engine::RegisterEnum<AwarnessState>({{"Idle", AwarnessState::Idle}, {"Alert", AwarnessState::Alert}});
    type.Field("states", &AI_Controller::states)
        .Field("animator", &AI_Controller::animator)
        .Field("proximitySensor", &AI_Controller::proximitySensor)
        .Field("obstaclesBlockSensor", &AI_Controller::obstaclesBlockSensor)
        .Field("visionLayers", &AI_Controller::visionLayers)
        .Field("movementBlendTime", &AI_Controller::movementBlendTime)
        .Method("StartBehavior", &AI_Controller::StartBehavior)
        .Method("StopBehavior", &AI_Controller::StopBehavior)
        .Method("PauseMovement", &AI_Controller::PauseMovement)
        .Method("StartMovementBlend", &AI_Controller::StartMovementBlend);
}

AI_Navigation* AI_Controller::Navigation() const { return nav.Get(); }
ProximitySensor* AI_Controller::Sensor() const { return proximitySensor.Get(); }

void AI_Controller::OnCreate() {
    nav = sceneObject.GetComponent<AI_Navigation>();
    if (!nav) engine::Log::Error("AI_Controller on " + sceneObject.Path() + " has no AI_Navigation; the creature stands.");
    if (!proximitySensor) proximitySensor = sceneObject.GetComponentInChildren<ProximitySensor>(true);
    if (ProximitySensor* sensor = proximitySensor.Get()) sensor->InitializeSensor();
    else engine::Log::Error("AI_Controller on " + sceneObject.Path() + " has no ProximitySensor; the creature stands.");
    if (!animator) animator = sceneObject.GetComponentInChildren<engine::Animator>(true);
    moveBlendHash = engine::Animator::StringToHash("Move Blend");
}

void AI_Controller::OnEnable() { StartBehavior(); }

void AI_Controller::OnStart() { FindPlayer(); }

// Until a player is found `playerLayer` keeps its -1, and IsPlayerInVision gives up before
// comparing against it.
void AI_Controller::FindPlayer() {
    player = RigidPlayerController::Instance;
    if (const RigidPlayerController* p = player.Get()) playerLayer = static_cast<int>(p->GetPlayerLayer().bits);
}

void AI_Controller::OnDisable() {
    states.OnIdle.RemoveAllListeners();
    states.OnAlert.RemoveAllListeners();
    // The sensor unwires itself when the creature goes inactive, but not when only this
    // component is switched off: enabling it again would wire the sensor a second time.
    if (ProximitySensor* sensor = proximitySensor.Get()) {
        sensor->OnEnter.RemoveListener(this, &AI_Controller::SetFleeTargetOnSensorEnter);
        sensor->OnEnter.RemoveListener(this, &AI_Controller::SetFollowTargetOnSensorEnter);
        sensor->OnEnter.RemoveListener(this, &AI_Controller::SetToAlertOnSensorEnter);
        sensor->OnStay.RemoveListener(this, &AI_Controller::SetToAlertOnSensorStay);
        sensor->OnExit.RemoveListener(this, &AI_Controller::SetToIdleOnSensorExit);
    }
    ctrlActive = false;
}

// Without a navigation or a sensor this returns with `ctrlActive` still false, so a later call can
// try again.
void AI_Controller::StartBehavior() {
    if (ctrlActive) return;
    AI_Navigation* navigation = nav.Get();
    ProximitySensor* sensor = proximitySensor.Get();
    if (!navigation || !sensor) return;  // said on create
    ctrlActive = true;
    // StopBehavior switches the sensor's object off, so a restart has to switch it on again.
    if (!sensor->sceneObject.ActiveSelf()) sensor->sceneObject.SetActive(true);
    // Has to come before the idle event below: it lifts the pause left by StopNav and wires the
    // patrol's events, without which the first leg would not lead to a second.
    navigation->InitializeNav(*this);
    states.OnIdle.AddListener(navigation, &AI_Navigation::StartIdleMovement);
    states.OnIdle.AddListener(sensor, &ProximitySensor::SetRadiusToIdleSize);
    const AlertMovementBehaviour alert = navigation->alertMovement;
    // With an alert movement of None the sensor's events stay unconnected, so the sensor cannot
    // alert the creature and it keeps to its idle movement.
    if (alert == AlertMovementBehaviour::Flee || alert == AlertMovementBehaviour::FollowPlayer) {
        states.OnAlert.AddListener(navigation, &AI_Navigation::StartAlertMovement);
        states.OnAlert.AddListener(sensor, &ProximitySensor::SetRadiusToAlertSize);
        // The target first, so that the alert movement starting right after has it.
        if (alert == AlertMovementBehaviour::Flee) sensor->OnEnter.AddListener(this, &AI_Controller::SetFleeTargetOnSensorEnter);
        else sensor->OnEnter.AddListener(this, &AI_Controller::SetFollowTargetOnSensorEnter);
        sensor->OnEnter.AddListener(this, &AI_Controller::SetToAlertOnSensorEnter);
        sensor->OnStay.AddListener(this, &AI_Controller::SetToAlertOnSensorStay);
        sensor->OnExit.AddListener(this, &AI_Controller::SetToIdleOnSensorExit);
    }
    states.currentAwarnessState = AwarnessState::Idle;
    // Raised by hand to set off the first idle movement and give the sensor its idle radius, so
    // the listeners above must already be in place.
    states.OnIdle.Invoke();
}

void AI_Controller::StopBehavior() {
    if (!ctrlActive) return;
    // Left running, the countdown could calm a creature that had been restarted and alerted again
    // in the meantime.
    StopRoutine(calmDownRoutine);
    if (AI_Navigation* navigation = nav.Get()) navigation->StopNav();
    // Its own on-disable takes the sensor's listeners away.
    if (ProximitySensor* sensor = proximitySensor.Get()) sensor->sceneObject.SetActive(false);
    states.OnIdle.RemoveAllListeners();
    states.OnAlert.RemoveAllListeners();
    ctrlActive = false;
}

// The flag is kept on both sides: here it blocks new alerts and holds the calm-down timer, in the
// navigation it holds arrivals and waits.
void AI_Controller::PauseMovement(bool value) {
    paused = value;
    if (AI_Navigation* navigation = nav.Get()) navigation->PauseNav(value);
}

void AI_Controller::SetFleeTargetOnSensorEnter(engine::Collider* collider) {
    if (AI_Navigation* navigation = nav.Get()) navigation->fleeBehaviour.SetFleeTarget(collider);
}

void AI_Controller::SetFollowTargetOnSensorEnter(engine::Collider* collider) {
    if (AI_Navigation* navigation = nav.Get()) navigation->followPlayerBehaviour.SetFollowTarget(collider);
}

void AI_Controller::SetToAlertOnSensorEnter(engine::Collider*) {
    if (paused) return;
    if (obstaclesBlockSensor && !IsPlayerInVision()) return;
    if (states.currentAwarnessState != AwarnessState::Alert) states.SetCurrentState(AwarnessState::Alert);
    // Back before the creature calmed down.
    StopRoutine(calmDownRoutine);
}

// Looks again for a player who was hidden on entering, or who entered during a pause. Without
// `obstaclesBlockSensor` the enter handler alone decides.
void AI_Controller::SetToAlertOnSensorStay(engine::Collider*) {
    if (paused || !obstaclesBlockSensor || states.currentAwarnessState == AwarnessState::Alert) return;
    if (IsPlayerInVision()) states.SetCurrentState(AwarnessState::Alert);
}

// Each exit starts the countdown afresh, so two exits in a row do not leave two timers running.
void AI_Controller::SetToIdleOnSensorExit(engine::Collider*) {
    StopRoutine(calmDownRoutine);
    calmDownRoutine = StartRoutine(ReturnToIdle());
}

// Counts only frames in which the creature is not paused: with a `returnToIdleTime` of 3 and a
// pause of 2 seconds in between, it calms down 5 seconds after the exit. A time of 0 skips the
// loop and calms it at once.
engine::Routine AI_Controller::ReturnToIdle() {
    for (float timer = 0; timer < states.returnToIdleTime;) {
        co_await engine::NextFrame();
        if (!paused) timer += engine::Time::DeltaTime();
    }
    if (states.currentAwarnessState != AwarnessState::Idle) states.SetCurrentState(AwarnessState::Idle);
}

// Casts a ray from the sensor towards the player and says yes only if the hit lies on
// `playerLayer`, so an obstacle hit first means no. The ray is as long as the alert radius even
// while the creature is calm.
bool AI_Controller::IsPlayerInVision() {
    if (!player) FindPlayer();  // one that came after this creature
    const RigidPlayerController* p = player.Get();
    const ProximitySensor* sensor = proximitySensor.Get();
    if (!p || !sensor) {
        if (!p && !warnedNoPlayer)
            engine::Log::Warning("AI_Controller on " + sceneObject.Path() + " looks for a player and finds none.");
        warnedNoPlayer = true;
        return false;
    }
    // Aimed from the sensor itself: a sensor raised above the creature's feet would otherwise
    // look past the player along a line drawn from the feet.
    const engine::vec3 eye = sensor->transform.Position();
    const engine::vec3 to = p->transform.Position() - eye;
    const float length = glm::length(to);
    if (length < 0.00001f) return false;  // no direction to look in
    engine::RaycastHitInfo hit;
    // Dividing by the length leaves a direction of length 1: an offset of (3, 0, 4) has length 5
    // and becomes (0.6, 0, 0.8).
    if (!engine::Physics::Raycast(eye, to / length, hit, sensor->alertSensorRadius, visionLayers, false))
        return false;
    return hit.collider && hit.collider->sceneObject.Layer() == playerLayer;
}

// The running blend is stopped first, or two routines would write the same animator parameter.
void AI_Controller::StartMovementBlend() {
    StopRoutine(blendRoutine);
    blendRoutine = StartRoutine(LerpMovementAnimation());
}

// Both ends are read again each frame, so a target changed midway is followed. From 0 to 1 with a
// `movementBlendTime` of 2, the value written at t = 0.5 is 0.25. A blend time of 0 skips the
// loop, and with it the division.
engine::Routine AI_Controller::LerpMovementAnimation() {
    AI_Navigation* navigation = nav.Get();
    if (!navigation) co_return;
    for (float t = 0; t < movementBlendTime;) {
        const float c = navigation->CurrentMovementBlend();
        const float target = navigation->TargetMovementBlend();
        if (engine::Animator* a = animator.Get()) a->SetFloat(moveBlendHash, c + engine::Clamp01(t / movementBlendTime) * (target - c));
        t += engine::Time::DeltaTime();
        co_await engine::NextFrame();
    }
    // Inside the loop t stays below the blend time, so the full target is written only here. The
    // navigation then takes it as the start of the next blend.
    if (engine::Animator* a = animator.Get()) a->SetFloat(moveBlendHash, navigation->TargetMovementBlend());
    navigation->UpdateCurrentMovementBlend();
}

}  // namespace game
