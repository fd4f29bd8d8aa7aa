#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/common/custom_trigger.h"

namespace game {

class Attractable;

// The vacuum's nozzle area: plants entering its trigger volume bend toward the nozzle and spring
// back when they leave. Needs a CustomTrigger on the same object.
class BendAttractor : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BendAttractor>& type);

    engine::Ref<engine::SceneObject> attractorTransform;  // designer-set; the nozzle
    float angleLerpSpeed = 5;                             // designer-set
    float minDistance = 0.5f;                             // designer-set

    size_t InRangeCount() const { return attractablesInRange.size(); }
    bool IsInRange(const Attractable* attractable) const;
    Attractable* InRangeAt(size_t index) const { return attractablesInRange[index].attractable.Get(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnEnter(engine::Collider* other);
    void OnExit(engine::Collider* other);
    void OnAttractableDisabled(Attractable* attractable);

    struct InRange {
        engine::Ref<Attractable> attractable;
        engine::ListenerId disabledListener = 0;
    };
    InRange* Find(const Attractable* attractable);
    void Forget(const Attractable* attractable);

    std::vector<InRange> attractablesInRange;
    engine::Ref<CustomTrigger> trigger;
};

}  // namespace game
