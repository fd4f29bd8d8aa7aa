/*
 * Switches a creature's sensing sphere between its calm and its alert radius. InitializeSensor has
 * to run first: it finds the sphere, turns it into a trigger and records the calm radius that
 * SetRadiusToIdleSize later restores.
 */
#include "game/creatures/proximity_sensor.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_registry.h"

namespace game {

void ProximitySensor::Describe(engine::TypeBuilder<ProximitySensor>& type) {
    type.Base<CustomTrigger>()
        .Field("alertSensorRadius", &ProximitySensor::alertSensorRadius)
        .Field("sphereCollider", &ProximitySensor::sphereCollider)
        .Method("SetRadiusToAlertSize", &ProximitySensor::SetRadiusToAlertSize)
        .Method("SetRadiusToIdleSize", &ProximitySensor::SetRadiusToIdleSize);
}

engine::SphereCollider* ProximitySensor::Sphere() const { return sphereCollider.Get(); }

// Call it while the sphere has its authored radius; run during an alert, it would record the alert
// radius as the calm one.
void ProximitySensor::InitializeSensor() {
    if (!sphereCollider) sphereCollider = sceneObject.GetComponent<engine::SphereCollider>();
    engine::SphereCollider* sphere = sphereCollider.Get();
    if (!sphere) {
        engine::Log::Error("ProximitySensor on " + sceneObject.Path() +
                           " has no sphere collider to sense with; its creature never notices the player.");
        return;
    }
    // Also for a sphere assigned in the level: without the calm radius the sphere would shrink to
    // nothing at the first calm-down.
    idleSensorRadius = sphere->radius;
    sphere->SetTrigger(true);
}

void ProximitySensor::SetRadius(float radius) {
    engine::SphereCollider* sphere = sphereCollider.Get();
    // Setting the radius already in force is skipped.
    if (sphere && sphere->radius != radius) sphere->SetRadius(radius);
}

void ProximitySensor::SetRadiusToAlertSize() { SetRadius(alertSensorRadius); }

void ProximitySensor::SetRadiusToIdleSize() {
    // Until a sphere has been captured the value is -1, which must not be passed on as a radius.
    if (idleSensorRadius >= 0) SetRadius(idleSensorRadius);
}

// Drops the listeners of every owner, so they have to be added again after the sensor is
// re-enabled.
void ProximitySensor::OnDisable() {
    OnEnter.RemoveAllListeners();
    OnStay.RemoveAllListeners();
    OnExit.RemoveAllListeners();
}

}  // namespace game
