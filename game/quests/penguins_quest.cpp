/*
 * Keeps a running count of penguins, shows it as text and signals when it reaches the required
 * number. IncrementPenguinsCount drives it all: count, text, then the events.
 * MovePenguinsToDestination works on the penguin list alone and leaves the count as it is.
 */
#include "game/quests/penguins_quest.h"

#include <string>

#include "engine/reflect/type_registry.h"
#include "game/creatures/wait_at_point_behaviour.h"

namespace game {

void PenguinsQuest::Describe(engine::TypeBuilder<PenguinsQuest>& type) {
    type.Field("penguins", &PenguinsQuest::penguins)
        .Field("requirementsCanvas", &PenguinsQuest::requirementsCanvas)
        .Field("penguinsCountText", &PenguinsQuest::penguinsCountText)
        .Field("requiredPenguinsCount", &PenguinsQuest::requiredPenguinsCount)
        .Event("OnPenguinAdded", &PenguinsQuest::OnPenguinAdded)
        .Event("OnRequirementsMet", &PenguinsQuest::OnRequirementsMet)
        .Method("IncrementPenguinsCount", &PenguinsQuest::IncrementPenguinsCount)
        .Method("MovePenguinsToDestination", &PenguinsQuest::MovePenguinsToDestination);
}

void PenguinsQuest::OnStart() { ShowCount(); }

// Reads "0/3" at start with the default requirement; the count is not capped, so a fourth penguin
// gives "4/3".
void PenguinsQuest::ShowCount() {
    if (engine::UIText* text = penguinsCountText.Get())
        text->SetText(std::to_string(curPenguinsCount) + "/" + std::to_string(requiredPenguinsCount));
}

void PenguinsQuest::IncrementPenguinsCount() {
    ++curPenguinsCount;
    ShowCount();
    // Fires before the threshold check, so on the third of 3 penguins OnPenguinAdded comes first
    // and OnRequirementsMet follows.
    OnPenguinAdded.Invoke();
    if (curPenguinsCount < requiredPenguinsCount) return;
    // Every later penguin fires again: the level's listeners decide whether that matters.
    if (engine::SceneObject* canvas = requirementsCanvas.Get()) canvas->SetActive(false);
    OnRequirementsMet.Invoke();
}

void PenguinsQuest::MovePenguinsToDestination() {
    // Empty entries in the list are skipped.
    for (const auto& ref : penguins)
        if (WaitAtPointBehaviour* penguin = ref.Get()) penguin->SnapToPoint();
}

}  // namespace game
