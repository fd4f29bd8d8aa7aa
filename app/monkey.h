#pragma once
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/key_steering.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/scripted_input.h"

namespace engine {
class UIButton;
}

namespace app {

struct MonkeyOptions {
    uint32_t seed = 1;
    // Frames played in each level before the monkey takes the player through the level's end,
    // as a player who has finished it; 0 stays in the first level for the whole run.
    long levelFrames = 18000;
    // The store file it checks every so often; empty skips the check.
    std::filesystem::path storePath;
};

// Plays the game with random touches, drags, key presses and taps on whatever buttons are on
// screen, and checks the game's rules as it goes: the player stays within the level's bounds
// (its floor's volume, with a margin), never stands still for a minute although every direction
// and every button on screen has been tried, no error line is logged and the store file stays
// readable. Levels follow one another through their own ends. The same seed plays the same game.
class Monkey {
public:
    explicit Monkey(const MonkeyOptions& options);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Called once per frame before the input is read, with the frame's number.
    void Update(long frame);
    // Once the run is over: a last look at the store.
    void Finish(long frames);

    bool Failed() const { return !brokenRule.empty(); }
    // "rule at frame N: what was seen"
    std::string Failure() const;
    const std::string& BrokenRule() const { return brokenRule; }
    // One line: what was played and the trace of the run (equal for equal seeds).
    std::string Summary(long frames) const;
    engine::ScriptedInput& Source() { return input; }

    // Writes what a returning player's store holds when its next level is `buildIndex` (the
    // intro not yet watched for 1, the tutorial not yet finished for 2), so start-up lands there.
    static void PrepareStore(int buildIndex);

    // A soft lock: still for `stillSeconds` with every direction and every button tried.
    static constexpr double kStillSeconds = 60;
    static constexpr float kBoundsMargin = 5;

private:
    struct ButtonSpot {
        engine::Ref<engine::UIButton> button;
        engine::vec2 at{0};
    };
    enum class Act { Idle, Walk, Drag, Tap, Button, Key };

    void Break(const std::string& rule, const std::string& detail);
    void OnLog(engine::LogLevel level, std::string_view text);
    void OnSceneChanged(int index);
    void CheckBounds();
    void CheckStillness();
    void CheckStore();
    void TakeLevelEnd();
    void NextAct();
    engine::vec2 RandomPoint(engine::vec2 screen);
    void RunAct();
    void EndAct();
    void VisibleButtons(std::vector<ButtonSpot>& out) const;
    bool Tapped(const engine::UIButton* b) const;
    void ResetStillness(engine::vec3 at);
    float Uniform(float a, float b);
    int Below(int n);

    MonkeyOptions options;
    std::mt19937 rng;
    engine::ScriptedInput input;
    KeySteering steer{input};
    engine::Log::Sink previousSink;

    long frame = 0;
    std::string brokenRule;
    std::string detail;
    long brokenAt = -1;

    int scene = -1;
    long sceneFrames = 0;
    bool endTaken = false;
    std::vector<int> visited;
    int fallsCaught = 0;
    int lastFalls = 0;

    // The act under way.
    Act act = Act::Idle;
    long actFrames = 0;
    int direction = 0;  // 0 right, counter-clockwise in eighths (camera-relative)
    engine::vec2 pointer{0};
    engine::vec2 dragStep{0};
    bool pointerDown = false;
    std::string key;
    engine::Ref<engine::UIButton> target;
    long taps = 0, drags = 0, walks = 0, keys = 0, buttons = 0;

    // The current still stretch: where it began, since when, what was tried during it.
    engine::vec3 anchor{0};
    double stillSince = 0;
    uint8_t directionsTried = 0;
    std::vector<engine::Ref<engine::UIButton>> buttonsTried;
    double walkStart = 0;
    bool wasStopped = false;  // the game clock stood still at the last look
    bool wasLoading = false;

    std::vector<ButtonSpot> spots;  // scratch
    std::vector<const engine::UIButton*> shown;  // the buttons on screen at the last look (compared only)
    long screenLook = 0;
    uint64_t trace = 1469598103934665603ull;
    long storeChecks = 0;
    size_t storeRows = 0;
};

}  // namespace app
