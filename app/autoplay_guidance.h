#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/input/scripted_input.h"

namespace game {
class CinematicIntroController;
class GrassIntro;
class TutorialLevelManager;
}  // namespace game

namespace app {

// The scripted moments the bot does not steer: it watches the cinematic intro (or skips it with
// a key, as a player may), lets the tutorial walk the character onto the boat, and rides the
// boats, saying what happens so a run's log shows the whole way from the intro to the first
// level.
class ScenarioWatch {
public:
    ScenarioWatch(engine::ScriptedInput& keys, bool skipIntro) : keys(keys), skipIntro(skipIntro) {}

    void OnSceneChanged();
    // Once per frame, before the input is read.
    void Update();

private:
    engine::ScriptedInput& keys;
    bool skipIntro;
    // Looked up once a scene: they come with its file.
    bool looked = false;
    engine::Ref<game::CinematicIntroController> intro;
    engine::Ref<game::TutorialLevelManager> tutorial;
    engine::Ref<game::GrassIntro> arrival;
    bool introSeen = false;
    bool keyHeld = false;
    bool boarding = false;
    bool sailing = false;
    bool riding = false;
};

}  // namespace app
