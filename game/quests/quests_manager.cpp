/*
 * Gives each quest its ids from its list position and can delete the stored progress of the whole
 * list. OnCreate does the first, which makes every quest load its state; moving a quest in the
 * list therefore gives it another position's progress.
 */
#include "game/quests/quests_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/quests/quest.h"
#include "game/quests/requirements_quest.h"

namespace game {

void QuestsManager::Describe(engine::TypeBuilder<QuestsManager>& type) {
    type.Field("Quests", &QuestsManager::Quests).Method("ResetQuests", &QuestsManager::ResetQuests);
}

void QuestsManager::OnCreate() {
    Instance = this;
    for (size_t i = 0; i < Quests.size(); ++i) {
        const std::string index = std::to_string(i);
        Quest* quest = Quests[i].Get();
        if (!quest) {
            engine::Log::Warning("QuestsManager on " + sceneObject.Path() + " has no quest at position " + index +
                                 "; that position's progress is left alone.");
            // An empty position is skipped but still counted, so the quests after it keep their
            // keys.
            continue;
        }
        quest->InitializeQuest(SaveKeys::QuestIdPrefix + index, index);
    }
}

void QuestsManager::ResetQuests() {
    for (size_t i = 0; i < Quests.size(); ++i) {
        // A delivery save still waiting would bring the amounts key back after the delete.
        if (auto* requirements = dynamic_cast<RequirementsQuest*>(Quests[i].Get()))
            requirements->StopPendingWork();
        // Keys are deleted for empty positions too, and for quests that never wrote a value key.
        const std::string index = std::to_string(i);
        engine::Store::DeleteKey(SaveKeys::QuestIdPrefix + index);
        engine::Store::DeleteKey(SaveKeys::QuestValuePrefix + index);
    }
}

}  // namespace game
