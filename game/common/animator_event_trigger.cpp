/*
 * Fires bound events on request, either by position in the designer's list or by string id.
 * OnStart turns the list into an id-to-position table, and FireEventId answers only from that
 * table, so ids work once OnStart has run. Entries must not be removed or reordered afterwards,
 * since the table keeps the old positions.
 */
#include "game/common/animator_event_trigger.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace game {

void CustomAnimationEvent::Describe(engine::TypeBuilder<CustomAnimationEvent>& type) {
    type.Field("id", &CustomAnimationEvent::id).Field("customEvent", &CustomAnimationEvent::customEvent);
}

void AnimatorEventTrigger::Describe(engine::TypeBuilder<AnimatorEventTrigger>& type) {
    type.Field("events", &AnimatorEventTrigger::events)
        .Method("FireEventIndex", &AnimatorEventTrigger::FireEventIndex)
        .Method("FireEventId", &AnimatorEventTrigger::FireEventId);
}

void AnimatorEventTrigger::OnStart() {
    eventsDictionary.clear();
    // emplace leaves an existing key alone: ids "a", "b", "a" give a -> 0 and b -> 1. Entry 2 can
    // still be fired by index.
    for (size_t i = 0; i < events.size(); ++i)
        if (!eventsDictionary.emplace(events[i].id, i).second)
            engine::Log::Warning("AnimatorEventTrigger on " + sceneObject.Path() + ": id \"" +
                                 events[i].id + "\" is used twice; the first entry answers it.");
}

void AnimatorEventTrigger::FireEventIndex(int eventIndex) {
    if (eventIndex < 0 || eventIndex >= static_cast<int>(events.size())) return;
    events[static_cast<size_t>(eventIndex)].customEvent.Invoke();
}

void AnimatorEventTrigger::FireEventId(std::string eventId) {
    // An id that is not in the table is ignored without a message.
    auto it = eventsDictionary.find(eventId);
    if (it != eventsDictionary.end()) events[it->second].customEvent.Invoke();
}

}  // namespace game
