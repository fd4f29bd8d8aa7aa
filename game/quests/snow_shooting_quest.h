#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"

namespace game {

// Counts the tickets won by shooting and fires once the requirement is met; level events feed
// it. Keeps nothing between runs.
class SnowShootingQuest : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SnowShootingQuest>& type);

    engine::Ref<engine::UIElement> requirementsUIE;  // designer-set
    engine::Ref<engine::UIText> ticketsText;         // designer-set
    int32_t requiredTickets = 0;                     // designer-set
    float delayBeforeIncreasingText = 0.5f;          // designer-set, seconds
    engine::Event<> OnTicketsCollected;

    void IncreaseTicketsCount();
    int GetTickets() const { return curTickets; }
    bool Collected() const { return requiredTickets > 0 && curTickets >= requiredTickets; }

protected:
    void OnStart() override;

private:
    engine::Routine IncreasingTickets(int ticket);

    int curTickets = 0;
};

}  // namespace game
