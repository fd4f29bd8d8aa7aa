/*
 * Holds the ids, state and analytics data that the quest types build on. InitializeQuest loads the
 * state, which derived classes then read and advance.
 */
#include "game/quests/quest.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"

namespace game {

void Quest::Describe(engine::TypeBuilder<Quest>& type) {
    // CompleteQuest is virtual, so a call through this pointer reaches the derived class's
    // override.
    type.Field("analyticsQuestOrder", &Quest::analyticsQuestOrder)
        .Field("analyticsQuestName", &Quest::analyticsQuestName)
        .Event("OnQuestComplete", &Quest::OnQuestComplete)
        .Event("OnSceneLoadQuestComplete", &Quest::OnSceneLoadQuestComplete)
        .Method("CompleteQuest", &Quest::CompleteQuest);
}

void Quest::InitializeQuest(std::string saveId, std::string ingameId) {
    saveQuestId = std::move(saveId);
    ingameQuestId = std::move(ingameId);
    // A key not stored yet reads as 0, an open quest.
    questState = engine::Store::GetInt(saveQuestId, 0);
    if (questState < 0 || questState > 2) {
        engine::Log::Warning(std::string(TypeName()) + " on " + sceneObject.Path() + " found the state " +
                             std::to_string(questState) + " under " + saveQuestId +
                             ", which is none of 0, 1 and 2; it counts as open.");
        // A stored 5 becomes 0 in memory only; the store keeps the 5 until something writes the
        // key.
        questState = 0;
    }
}

void Quest::InitializeAnalyticsData(int order, std::string name) {
    analyticsQuestOrder = order;
    analyticsQuestName = std::move(name);
    logAnalyticEvents = true;
}

}  // namespace game
