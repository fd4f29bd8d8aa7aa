#pragma once
#include <string>

#include "app/key_steering.h"
#include "engine/input/scripted_input.h"

namespace app {

// Plays the level cycle by itself for checks: walks the player to each level's end volume with
// the movement keys, and reports every scene and the stored level keys on the way. Done once the
// cycle has come back to the first themed level; failed when a scene holds it up for too long.
class AutoplayWalk {
public:
    // The first themed level takes the bot about two and a half game minutes to play through.
    AutoplayWalk(int firstThemedLevel, int lastLevel, double stuckSeconds = 300);

    // Called once per frame before the input is read.
    void Update();
    bool Done() const { return done; }
    bool Failed() const { return !failure.empty(); }
    const std::string& Failure() const { return failure; }
    engine::ScriptedInput& Source() { return keys; }

private:
    void OnSceneChanged(int index);

    engine::ScriptedInput keys;
    KeySteering steer{keys};
    int firstThemed;
    int last;
    double stuckLimit;
    int scene = -1;
    double sceneStart = 0;
    int themedSeen = 0;
    bool done = false;
    std::string failure;
};

}  // namespace app
