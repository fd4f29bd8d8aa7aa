#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class Quest;

// The level's quests: a quest's position in the list names its stored keys ("QUEST_<position>",
// and for requirements quests "QUESTVALUE_<position>").
class QuestsManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<QuestsManager>& type);

    // The latest manager created.
    static inline engine::Ref<QuestsManager> Instance;

    std::vector<engine::Ref<Quest>> Quests;  // designer-set

    // Deletes both keys of every position of this level's list (no flush); the quests in memory
    // keep their state, but nothing they still had to write is written.
    void ResetQuests();

protected:
    void OnCreate() override;
};

}  // namespace game
