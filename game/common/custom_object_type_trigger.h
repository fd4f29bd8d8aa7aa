#pragma once
#include "game/common/custom_trigger.h"
#include "game/common/object_type.h"

namespace game {

// A trigger volume that accepts objects by their ObjectType instead of their layer: an object
// passes when its type has no flag outside `objectTypes`.
class CustomObjectTypeTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CustomObjectTypeTrigger>& type);

    ContactEnterEvent OnEnter;
    ContactStayEvent OnStay;
    ContactExitEvent OnExit;

    engine::Collider* GetCollider() const { return collider.Get(); }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void OnCreate() override;
    bool IsInMask(ObjectTypes targetType) const;
    bool Accepts(engine::Collider& other) const;

    ObjectTypes objectTypes = ObjectTypes::Default;  // designer-set
    bool triggerOnce = false;                        // designer-set
    bool triggered = false;

private:
    engine::Ref<engine::Collider> collider;
};

}  // namespace game
