#pragma once
#include "engine/core/component.h"

namespace game {

// Ends the tutorial level: marks it finished, clears its quests, consumers, checkpoint and chest
// flag, and on leaving empties the pools and the inventory and loads the first themed level.
class TutorialExit : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TutorialExit>& type);

    void FinishedTutorial();
    void LoadFirstLevel();
    // Both, in that order; what the tutorial's end volume calls.
    void FinishAndLeave();

private:
    bool left = false;
};

}  // namespace game
