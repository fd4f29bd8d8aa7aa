#pragma once
#include "engine/core/object.h"
#include "game/common/custom_trigger.h"

namespace engine {
class SphereCollider;
}

namespace game {

// The sphere around a creature that notices the player: small while the creature is calm,
// `alertSensorRadius` once it is alert, so that the player has to get well away before the
// creature calms down and come close again before it notices them anew.
class ProximitySensor : public CustomTrigger {
public:
    static void Describe(engine::TypeBuilder<ProximitySensor>& type);

    float alertSensorRadius = 10;  // metres; also how far the creature sees
    engine::Ref<engine::SphereCollider> sphereCollider;  // else the sphere on this object

    // Takes the sphere's radius as authored as the calm radius.
    void InitializeSensor();
    void SetRadiusToAlertSize();
    void SetRadiusToIdleSize();
    float GetAlertSensorRadius() const { return alertSensorRadius; }
    float IdleSensorRadius() const { return idleSensorRadius < 0 ? 0 : idleSensorRadius; }
    engine::SphereCollider* Sphere() const;

protected:
    void OnDisable() override;

private:
    void SetRadius(float radius);
    float idleSensorRadius = -1;  // below zero until captured
};

}  // namespace game
