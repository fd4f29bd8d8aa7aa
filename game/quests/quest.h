#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace game {

// A task of the level. Its position in the quests manager's list names its stored state
// ("QUEST_<position>"): 0 open, 1 done (an exchange quest: resources exchanged), 2 exchange done.
class Quest : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Quest>& type);

    engine::Event<> OnQuestComplete;
    engine::Event<> OnSceneLoadQuestComplete;

    // Called by the quests manager at level load, before any on start.
    virtual void InitializeQuest(std::string saveId, std::string ingameId);
    virtual void CompleteQuest() {}

    const std::string& GetSaveId() const { return saveQuestId; }
    const std::string& GetIngameId() const { return ingameQuestId; }
    const std::string& GetAnalyticsQuestName() const { return analyticsQuestName; }
    int GetAnalyticsQuestOrder() const { return analyticsQuestOrder; }
    bool LogsAnalyticEvents() const { return logAnalyticEvents; }
    int GetQuestState() const { return questState; }

    void InitializeAnalyticsData(int order, std::string name);

protected:
    std::string saveQuestId;
    std::string ingameQuestId;
    int questState = 0;
    bool logAnalyticEvents = false;
    int analyticsQuestOrder = 0;
    std::string analyticsQuestName;
};

}  // namespace game
