#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class CustomTrigger;

// A volume that stops the creatures walking into it and sends each one that has a
// WaitAtPointBehaviour to its own spot. Its trigger's layers choose the creatures.
class AIWaitingPoint : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<AIWaitingPoint>& type);

    engine::Ref<CustomTrigger> trigger;  // else the one on this object

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCreatureEnter(engine::Collider* collider);
};

}  // namespace game
