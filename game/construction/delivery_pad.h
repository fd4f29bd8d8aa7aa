#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class MeshRenderer;
class SceneObject;
}  // namespace engine

namespace game {

class ResourceConsumer;
class RequirementsQuest;

// The marker where a delivery point takes resources, readable from afar: a soft glow over the
// pad while the point is open, brighter, with an arrow bobbing above it, while the player
// carries something the point still needs. Both go once the point is complete.
class DeliveryPad : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DeliveryPad>& type);

    engine::Ref<ResourceConsumer> consumer;     // designer-set: the point it marks, or
    engine::Ref<RequirementsQuest> quest;       // designer-set
    engine::Ref<engine::MeshRenderer> glow;     // designer-set, a see-through column
    engine::Ref<engine::SceneObject> arrow;     // designer-set
    engine::Color idleGlow{1.0f, 0.85f, 0.4f, 0.12f};
    engine::Color wantedGlow{1.0f, 0.85f, 0.4f, 0.32f};
    float pulsePeriod = 1.6f;  // seconds of game time
    float bobHeight = 0.25f;   // metres the arrow rises and falls

    enum class State { Complete, Open, Wanted };
    State Current() const { return state; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    State Read() const;

    State state = State::Open;
    engine::vec3 arrowRest{0};
};

}  // namespace game
