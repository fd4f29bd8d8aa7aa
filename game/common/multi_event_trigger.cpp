/*
 * Counts distinct sub-events as they fire and invokes the main event when the count reaches the
 * size of the list. Repeated and out-of-range indices are ignored.
 */
#include "game/common/multi_event_trigger.h"

#include <algorithm>

#include "engine/reflect/type_registry.h"

namespace game {

void MultiEventTrigger::Describe(engine::TypeBuilder<MultiEventTrigger>& type) {
    type.Field("mainEvent", &MultiEventTrigger::mainEvent)
        .Field("events", &MultiEventTrigger::events)
        .Method("TriggerEvent", &MultiEventTrigger::TriggerEvent);
}

void MultiEventTrigger::TriggerEvent(int index) {
    if (index < 0 || index >= static_cast<int>(events.size())) return;
    if (std::find(triggeredEvents.begin(), triggeredEvents.end(), index) != triggeredEvents.end())
        return;
    // Recorded before invoking, so a handler that triggers the same index again is turned away
    // instead of recursing.
    triggeredEvents.push_back(index);
    events[static_cast<size_t>(index)].Invoke();
    if (triggeredEvents.size() == events.size()) mainEvent.Invoke();
}

}  // namespace game
