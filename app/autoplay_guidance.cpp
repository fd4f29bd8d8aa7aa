/*
 * Follows a scene's scripted intro, boat trip and shore ride, prints a line as each stage changes,
 * and can skip the intro with the space key. Update must keep being called, because a key pressed
 * in one call is released at the start of the next.
 */
#include "app/autoplay_guidance.h"

#include "app/autoplay_executor.h"
#include "engine/core/world.h"
#include "game/cinematics/intro_controller.h"
#include "game/devices/platforms.h"
#include "game/scenarios/grass_intro.h"
#include "game/scenarios/tutorial_level_manager.h"

namespace app {

void ScenarioWatch::OnSceneChanged() {
    // Must come before the flags are cleared, or Update would no longer know to release the key.
    if (keyHeld) keys.ReleaseKey("space");
    introSeen = keyHeld = boarding = sailing = riding = looked = false;
}

void ScenarioWatch::Update() {
    // Searched once per scene, even if nothing is found.
    if (!looked) {
        looked = true;
        engine::World& world = engine::World::Instance();
        intro = world.FindFirstOfType<game::CinematicIntroController>();
        tutorial = world.FindFirstOfType<game::TutorialLevelManager>();
        arrival = world.FindFirstOfType<game::GrassIntro>();
    }
    if (keyHeld) {
        keys.ReleaseKey("space");
        keyHeld = false;
    }
    if (game::CinematicIntroController* i = intro.Get(); i && !i->IsFinished()) {
        if (!introSeen) {
            introSeen = true;
            Say(skipIntro ? "skipping the intro" : "watching the intro");
            if (skipIntro) {
                keys.PressKey("space");
                keyHeld = true;
            }
        }
        // The boat and shore stages are not looked at until the intro has finished.
        return;
    }
    if (game::TutorialLevelManager* t = tutorial.Get()) {
        if (t->IsBoarding() && !boarding) {
            boarding = true;
            Say("the character walks itself onto the boat");
        }
        const game::MovablePlatform* boat = t->boat.Get();
        if (boat && boat->IsMoving() && !sailing) {
            sailing = true;
            Say("the boat sails for the first level");
        }
    }
    if (game::GrassIntro* a = arrival.Get()) {
        // Unlike boarding and sailing, this flag falls again, so a second ride would be reported
        // too.
        if (a->IsPlayingIntro() && !riding) {
            riding = true;
            Say("riding the boat to the shore");
        } else if (!a->IsPlayingIntro() && riding) {
            riding = false;
            Say("ashore: the boat ride is over");
        }
    }
}

}  // namespace app
