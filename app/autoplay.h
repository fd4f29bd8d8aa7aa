#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/key_steering.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"

namespace game {
class Resource;
class ResourceObject;
}  // namespace game

namespace app {

// Plays the game by itself with the movement keys until the first themed level it reaches is
// complete: in every level it reads the open consumers, quests and shops, walks the walkable
// surface to resources its vacuum can take, delivers them, pays factories, buys the next vacuum
// when a needed resource is too strong for the current one, and walks into the level end when
// nothing more can be fed. Prints one "autoplay:" line per step of the way. Fails when nothing
// has moved forward (inventory, deliveries, areas, vacuum, scene) for `stuckSeconds` of game time.
class Autoplay {
public:
    // With `stopAtLevelEnd` false it plays on from level to level and is never done.
    explicit Autoplay(double stuckSeconds = 120, bool stopAtLevelEnd = true);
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

    enum class Act { None, Harvest, Deliver, Pay, Step, Wait, LevelEnd };

private:
    struct Goal {
        Act act = Act::None;
        engine::Ref<engine::Component> what;    // the object worked on
        engine::Ref<engine::Component> target;  // the consumer or quest it is for
        const game::Resource* kind = nullptr;
        engine::vec3 point{0};  // where to stand
        float arrive = 0.4f;    // metres, on the ground
        bool go = true;         // false: stay where the player is
        std::string text;       // what the progress line says
    };

    void OnSceneChanged(int index);
    void OnLevelEnd();
    void Plan();
    void Perform();
    void Walk();
    void TapFactory();
    bool CheckProgress();
    void EnsureNavMesh();
    void Rebake();
    bool Growing() const;
    void SetGoal(Goal goal);
    void Say(const std::string& text) const;
    bool Blocked(const engine::Component* c) const;
    void Block(const engine::Component* c, double seconds);
    bool Reachable(engine::vec3 point, float tolerance);
    engine::vec3 NozzleOffset() const;

    engine::ScriptedInput keys;
    KeySteering steer{keys};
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
    double lastProgress = 0;
    double nextPlan = 0;

    // Navigation.
    engine::Ref<engine::Component> ownSurface;
    // After a completion: bake again once the new ground has grown, at the latest then.
    double settleBakeAt = -1;
    double lastBake = -100;
    engine::NavGeometry bakedGeometry;  // what the bot's last bake was made from
    engine::NavMeshPath path;
    size_t corner = 0;
    double pathTime = -100;
    engine::vec3 pathGoal{0};
    bool arrived = false;
    double arrivedAt = 0;
    engine::vec3 lastPlace{0};
    double lastPlaceTime = 0;
    double unstickUntil = 0;
    engine::vec3 unstickDir{0};

    Goal goal;
    std::string phase;     // what the bot is doing, for the failure reason
    std::string unfed;     // open delivery points' needs that cannot be gathered
    std::string phaseKey;  // the same without its counts, to print only changes
    double goalStart = 0;
    int tapState = 0;  // factory payment: 0 idle, 1 pressed, 2 released
    int tapsTried = 0;
    int heldBeforeTap = 0;

    struct Blocking {
        engine::Ref<engine::Component> what;
        double until = 0;
    };
    std::vector<Blocking> blocked;
    std::vector<int> completeState;  // per consumer and quest, for the lines on completion
    int vacuumLevel = -1;
};

}  // namespace app
