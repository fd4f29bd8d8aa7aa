/*
 * Runs the horn's attack in two stages. A contact on hornTrigger passes through OnHornContact,
 * which raises attacking and starts the dinosaur's attack; TriggerResourceSensor later opens the
 * sensor briefly, and OnSensorContact harvests what it touches. The attacking flag links the
 * stages: it blocks new charges until Sensing has closed the sensor or the component is disabled.
 */
#include "game/mounts/dino_horn_breaker.h"

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"
#include "game/camera/camera_rig.h"
#include "game/common/custom_trigger.h"
#include "game/mounts/dino_controller.h"
#include "game/resources/resource_object.h"

namespace game {

namespace {
constexpr float kSensorSeconds = 0.05f;
}

void DinoHornBreaker::Describe(engine::TypeBuilder<DinoHornBreaker>& type) {
    type.Field("hornTrigger", &DinoHornBreaker::hornTrigger)
        .Field("resourceSensor", &DinoHornBreaker::resourceSensor)
        .Field("dinoController", &DinoHornBreaker::dinoController)
        .Field("shakeCameraOnHit", &DinoHornBreaker::shakeCameraOnHit)
        .Event("onAttack", &DinoHornBreaker::onAttack)
        .Event("onResourceAttacked", &DinoHornBreaker::onResourceAttacked)
        .Method("TriggerResourceSensor", &DinoHornBreaker::TriggerResourceSensor);
}

// Listening from enable to disable, so a horn switched off and on again still charges.
void DinoHornBreaker::OnEnable() {
    if (CustomTrigger* horn = hornTrigger.Get()) horn->OnEnter.AddListener(this, &DinoHornBreaker::OnHornContact);
    if (CustomTrigger* sensor = resourceSensor.Get())
        sensor->OnEnter.AddListener(this, &DinoHornBreaker::OnSensorContact);
}

// The sensor's object may be authored active, so it goes off before any strike has opened it.
void DinoHornBreaker::OnStart() { SetSensor(false); }

void DinoHornBreaker::OnDisable() {
    if (CustomTrigger* horn = hornTrigger.Get()) horn->OnEnter.RemoveListener(this, &DinoHornBreaker::OnHornContact);
    if (CustomTrigger* sensor = resourceSensor.Get())
        sensor->OnEnter.RemoveListener(this, &DinoHornBreaker::OnSensorContact);
    // A strike cut off by the switch-off would leave the horn waiting for it for ever.
    StopRoutine(sensing);
    SetSensor(false);
    attacking = false;
}

void DinoHornBreaker::SetSensor(bool on) {
    if (CustomTrigger* sensor = resourceSensor.Get()) sensor->sceneObject.SetActive(on);
}

void DinoHornBreaker::OnHornContact(engine::Collider* other) {
    // Only Sensing and OnDisable clear the flag, so once a charge has begun the attack clip has to
    // reach TriggerResourceSensor before the horn can charge again.
    if (attacking || !other) return;
    const auto* resource = other->sceneObject.GetComponent<ResourceObject>();
    if (!resource || resource->IsDepleted()) return;
    attacking = true;
    if (DinoController* dino = dinoController.Get()) dino->Attack();
    onAttack.Invoke();
}

void DinoHornBreaker::TriggerResourceSensor() {
    // Stopping the earlier run keeps its pending switch-off from cutting the new strike short:
    // strikes at 0 and 0.03 s leave the sensor on until about 0.08 s, not 0.05 s.
    StopRoutine(sensing);
    sensing = StartRoutine(Sensing());
}

engine::Routine DinoHornBreaker::Sensing() {
    SetSensor(true);
    co_await engine::Wait(kSensorSeconds);
    SetSensor(false);
    // Cleared after the sensor is off, so a horn contact made during the strike cannot start
    // another attack.
    attacking = false;
}

void DinoHornBreaker::OnSensorContact(engine::Collider* other) {
    if (!other) return;
    auto* resource = other->sceneObject.GetComponent<ResourceObject>();
    if (!resource) return;
    resource->GatherResourceOneGo();
    if (shakeCameraOnHit)
        if (CameraRig* rig = CameraRig::Instance.Get()) rig->ShakeCamera();
    onResourceAttacked.Invoke();
}

}  // namespace game
