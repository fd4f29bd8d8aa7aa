/*
 * Pairs string ids with bindable events and fires one by list position or by id. The id route
 * depends on a lookup table filled in OnStart; the index route does not.
 */
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

struct CustomAnimationEvent {
    std::string id;
    engine::Event<> customEvent;
    static void Describe(engine::TypeBuilder<CustomAnimationEvent>& type);
};

// Lets animation clips fire designer-bound events by index or by id.
class AnimatorEventTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<AnimatorEventTrigger>& type);

    std::vector<CustomAnimationEvent> events;  // designer-set

    void FireEventIndex(int eventIndex);
    void FireEventId(std::string eventId);

protected:
    void OnStart() override;

private:
    // Maps an id to its position in `events`, which holds while the list keeps its order.
    std::unordered_map<std::string, size_t> eventsDictionary;
};

}  // namespace game
