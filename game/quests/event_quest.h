#pragma once
#include "engine/core/object.h"
#include "engine/ui/ui_element.h"
#include "game/common/custom_trigger.h"
#include "game/quests/quest.h"

namespace game {

class SFXClip;

// A quest a level event completes (a bell rung, a place reached, a mini-game won): it shows what
// is asked and a reward marker until then, and stores its state when completed.
class EventQuest : public Quest {
public:
    static void Describe(engine::TypeBuilder<EventQuest>& type);

    engine::Ref<CustomTrigger> requirementsPanelTrigger;  // designer-set, optional
    engine::Ref<engine::UIElement> requirementsPanelUIE;  // designer-set
    engine::Ref<engine::UIElement> rewardUIE;             // designer-set, optional
    const SFXClip* completeSFX = nullptr;                 // designer-set

    void CompleteQuest() override;
    void ResetQuest();
    void OnPanelTriggerEnter(engine::Collider* other);
    void OnPanelTriggerExit(engine::Collider* other);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
};

}  // namespace game
