/*
 * Passes designer-set names and order numbers to the quests they refer to, once, at start.
 */
#include "game/quests/quest_analytics_holder.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "game/quests/quest.h"

namespace game {

void QuestAnalyticsData::Describe(engine::TypeBuilder<QuestAnalyticsData>& type) {
    type.Field("questName", &QuestAnalyticsData::questName)
        .Field("questOrder", &QuestAnalyticsData::questOrder)
        .Field("questRef", &QuestAnalyticsData::questRef);
}

void QuestAnalyticsHolder::Describe(engine::TypeBuilder<QuestAnalyticsHolder>& type) {
    type.Field("questsData", &QuestAnalyticsHolder::questsData);
}

// A quest that no entry refers to is not touched here, so its logAnalyticEvents flag stays at its
// default of false.
void QuestAnalyticsHolder::OnStart() {
    for (size_t i = 0; i < questsData.size(); ++i) {
        const QuestAnalyticsData& data = questsData[i];
        Quest* quest = data.questRef.Get();
        if (!quest) {
            engine::Log::Warning("QuestAnalyticsHolder on " + sceneObject.Path() + " has no quest in entry " +
                                 std::to_string(i) + " (\"" + data.questName + "\").");
            // An entry without a quest is reported with its index and name, and the entries after
            // it are still handled.
            continue;
        }
        quest->InitializeAnalyticsData(data.questOrder, data.questName);
    }
}

}  // namespace game
