#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class Quest;

// A name and an order number for one quest of the level.
struct QuestAnalyticsData {
    static void Describe(engine::TypeBuilder<QuestAnalyticsData>& type);

    std::string questName;
    int questOrder = 0;
    engine::Ref<Quest> questRef;
};

// Hands each listed quest its descriptive name and order at start; the quests keep them for
// reporting.
class QuestAnalyticsHolder : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<QuestAnalyticsHolder>& type);

    std::vector<QuestAnalyticsData> questsData;  // designer-set

protected:
    void OnStart() override;
};

}  // namespace game
