#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace game {

using ContactEnterEvent = engine::Event<engine::Collider*>;
using ContactStayEvent = engine::Event<engine::Collider*>;
using ContactExitEvent = engine::Event<engine::Collider*>;

// The reusable trigger volume: accepts objects on the chosen physics layers and republishes
// their contacts as designer-bindable events. Needs a trigger collider on the same object.
class CustomTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CustomTrigger>& type);

    ContactEnterEvent OnEnter;
    ContactStayEvent OnStay;
    ContactExitEvent OnExit;

    void SetLayers(engine::LayerMask mask) { layers = mask; }
    engine::LayerMask GetLayers() const { return layers; }
    engine::Collider* GetCollider() const { return triggerCollider.Get(); }
    // Switches the trigger's own collider: while off, nothing enters, stays or leaves.
    void SetEnabled(bool enabled);
    void SetTriggerOnce(bool value) { triggerOnce = value; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void OnCreate() override;
    bool IsInMask(int targetLayer) const;

    engine::LayerMask layers;  // designer-set
    bool triggerOnce = false;  // designer-set
    bool triggered = false;

private:
    engine::Ref<engine::Collider> triggerCollider;
};

}  // namespace game
