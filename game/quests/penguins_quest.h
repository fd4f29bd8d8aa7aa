#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_text.h"

namespace game {

class WaitAtPointBehaviour;

// Counts the penguins brought home and fires once enough are there; the level's events feed it
// (a penguin reaching its spot in the pen). Keeps nothing between runs.
class PenguinsQuest : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PenguinsQuest>& type);

    std::vector<engine::Ref<WaitAtPointBehaviour>> penguins;  // designer-set
    engine::Ref<engine::SceneObject> requirementsCanvas;      // designer-set
    engine::Ref<engine::UIText> penguinsCountText;            // designer-set
    int32_t requiredPenguinsCount = 3;                        // designer-set
    engine::Event<> OnPenguinAdded;
    engine::Event<> OnRequirementsMet;

    void IncrementPenguinsCount();
    // Every penguin of the list at its spot at once (a level loaded after the pen was filled).
    void MovePenguinsToDestination();
    int GetPenguinsCount() const { return curPenguinsCount; }

protected:
    void OnStart() override;

private:
    void ShowCount();

    int curPenguinsCount = 0;
};

}  // namespace game
