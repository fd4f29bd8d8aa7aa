#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

// Fires `mainEvent` once every sub-event has fired; each sub-event fires at most once.
class MultiEventTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<MultiEventTrigger>& type);

    engine::Event<> mainEvent;                 // designer-bound
    std::vector<engine::Event<>> events;       // designer-bound, addressed by index

    void TriggerEvent(int index);
    const std::vector<int>& TriggeredEvents() const { return triggeredEvents; }

private:
    std::vector<int> triggeredEvents;  // indices, in firing order
};

}  // namespace game
