#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Collider;
}  // namespace engine

namespace game {

class CustomTrigger;
class DinoController;

// The dinosaur's horn: touching an intact resource starts the attack animation, and at the
// strike (TriggerResourceSensor, bound to the attack clip) a short-lived sensor harvests every
// resource it touches in one go. Until the strike the horn ignores further contacts.
class DinoHornBreaker : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DinoHornBreaker>& type);

    engine::Ref<CustomTrigger> hornTrigger;     // designer-set
    engine::Ref<CustomTrigger> resourceSensor;  // designer-set; its object is on only at the strike
    engine::Ref<DinoController> dinoController; // designer-set
    bool shakeCameraOnHit = true;               // designer-set
    engine::Event<> onAttack;
    engine::Event<> onResourceAttacked;

    void TriggerResourceSensor();
    bool IsAttacking() const { return attacking; }

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void OnHornContact(engine::Collider* other);
    void OnSensorContact(engine::Collider* other);
    void SetSensor(bool on);
    engine::Routine Sensing();

    bool attacking = false;
    engine::RoutineHandle sensing;
};

}  // namespace game
