#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/autoplay_executor.h"
#include "app/autoplay_guidance.h"
#include "app/autoplay_planner.h"
#include "app/autoplay_popups.h"
#include "app/level_model.h"
#include "app/level_reader.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/scripted_input.h"

namespace app {

// Plays the game by itself with the movement keys until the first themed level it reaches is
// complete: in every level it reads the open consumers, quests and shops, walks the walkable
// surface to resources its vacuum can take, delivers them, pays factories, buys the next vacuum
// when a needed resource is too strong for the current one, and walks into the level end when
// nothing more can be fed. Prints one "autoplay:" line per step of the way. Fails when nothing
// has moved forward (inventory, deliveries, areas, vacuum, scene) for `stuckSeconds` of game
// time. Reading the level, planning and acting are apart: see autoplay_planner.h.
class Autoplay {
public:
    // With `stopAtLevelEnd` false it plays on from level to level and is never done.
    explicit Autoplay(double stuckSeconds = 120, bool stopAtLevelEnd = true, bool skipIntro = false);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Called once per frame before the input is read.
    void Update();
    bool Done() const { return done; }
    bool Failed() const { return !failure.empty(); }
    const std::string& Failure() const { return failure; }
    // The build index of the level that was completed (valid once done).
    int CompletedScene() const { return completedScene; }
    engine::ScriptedInput& Source() { return keys; }

private:
    void OnSceneChanged(int index);
    void Look();
    void ReportChanges();
    bool CheckProgress();
    void SetGoal(Goal goal);

    engine::ScriptedInput keys;
    AutoplayExecutor executor{keys};
    ScenarioWatch scenarios;
    PopupCloser popups;
    LevelReader reader;
    LevelSnapshot level;
    BotMemory memory;
    double stuckLimit;
    bool stopAtLevelEnd;

    int scene = -1;
    double sceneStart = 0;
    bool done = false;
    int completedScene = -1;
    bool levelEnded = false;
    std::string failure;
    engine::Ref<engine::Component> levelManager;
    engine::ListenerId levelEndListener = 0;

    // Progress: a fingerprint of everything that counts, and when it last changed.
    std::vector<int64_t> fingerprint;
    std::vector<int64_t> scratch;
    double lastProgress = 0;
    double nextPlan = 0;
    // After a completion: bake again once the new ground has grown, at the latest then.
    double settleBakeAt = -1;

    std::string phase;     // what the bot is doing, for the failure reason
    std::string unfed;     // open delivery points' needs that cannot be gathered
    std::string phaseKey;  // the same without its counts, to print only changes
    std::vector<int> completeState;  // per delivery point played, for the lines on completion
    std::vector<int> solvedState;    // per puzzle: -1 not seen yet, 0 unsolved, 1 solved
    int vacuumLevel = -1;
};

}  // namespace app
