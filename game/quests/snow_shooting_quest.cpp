/*
 * Counts tickets as IncreaseTicketsCount is called, shows the count as text and announces
 * completion. The count rises at once, while a routine for each ticket updates the text after a
 * delay. The routine whose number equals the requirement also fires the event and hides the panel
 * that OnStart showed.
 */
#include "game/quests/snow_shooting_quest.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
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
    if (requiredTickets <= 0)
        engine::Log::Warning("SnowShootingQuest on " + sceneObject.Path() + " asks for " +
                             std::to_string(requiredTickets) + " tickets: it can never be collected.");
    if (engine::UIText* text = ticketsText.Get())
        text->SetText("0/" + std::to_string(requiredTickets));
    if (engine::UIElement* panel = requirementsUIE.Get()) panel->ShowImmediately();
}

void SnowShootingQuest::IncreaseTicketsCount() {
    ++curTickets;
    StartRoutine(IncreasingTickets(curTickets));
}

// Each ticket runs its own: the text catches up with the count a moment after the hit. The
// ticket that met the requirement fires, once, even when the next came before its text did.
engine::Routine SnowShootingQuest::IncreasingTickets(int ticket) {
    co_await OstrigUtilities::GetWaitForSeconds(delayBeforeIncreasingText);
    // Shows the shared count, not this ticket's number: two quick hits can both write 2/3.
    if (engine::UIText* text = ticketsText.Get())
        text->SetText(std::to_string(curTickets) + "/" + std::to_string(requiredTickets));
    // Compares the ticket's own number: with 3 required and 5 already counted, ticket 3 still
    // matches while 4 and 5 end here.
    if (ticket != requiredTickets) co_return;
    // Leaves the full count on screen for a moment; with the default delay the event comes about
    // 0.75 s after the hit.
    co_await OstrigUtilities::GetWaitForSeconds(0.25f);
    OnTicketsCollected.Invoke();
    if (engine::UIElement* panel = requirementsUIE.Get()) panel->Hide();
}

}  // namespace game
