#include "game/quests/snow_shooting_quest.h"

#include <string>

#include "engine/reflect/type_registry.h"
#include "game/common/ostrig_utilities.h"

namespace game {

void SnowShootingQuest::Describe(engine::TypeBuilder<SnowShootingQuest>& type) {
    type.Field("requirementsUIE", &SnowShootingQuest::requirementsUIE)
        .Field("ticketsText", &SnowShootingQuest::ticketsText)
        .Field("requiredTickets", &SnowShootingQuest::requiredTickets)
        .Field("delayBeforeIncreasingText", &SnowShootingQuest::delayBeforeIncreasingText)
        .Event("OnTicketsCollected", &SnowShootingQuest::OnTicketsCollected)
        .Method("IncreaseTicketsCount", &SnowShootingQuest::IncreaseTicketsCount);
}

void SnowShootingQuest::OnStart() {
    if (engine::UIText* text = ticketsText.Get())
        text->SetText("0/" + std::to_string(requiredTickets));
    if (engine::UIElement* panel = requirementsUIE.Get()) panel->ShowImmediately();
}

void SnowShootingQuest::IncreaseTicketsCount() {
    ++curTickets;
    StartRoutine(IncreasingTickets());
}

// Each ticket runs its own: the text catches up with the count a moment after the hit.
engine::Routine SnowShootingQuest::IncreasingTickets() {
    co_await OstrigUtilities::GetWaitForSeconds(delayBeforeIncreasingText);
    const int shown = curTickets;
    if (engine::UIText* text = ticketsText.Get())
        text->SetText(std::to_string(shown) + "/" + std::to_string(requiredTickets));
    if (shown != requiredTickets) co_return;
    co_await OstrigUtilities::GetWaitForSeconds(0.25f);
    OnTicketsCollected.Invoke();
    if (engine::UIElement* panel = requirementsUIE.Get()) panel->Hide();
}

}  // namespace game
