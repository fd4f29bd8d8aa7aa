/*
 * Checks an intro that shakes the apples on a tree, can send the main one flying to a target and
 * fades its music out. Each case loads the scene afresh, drives the controller through stepped
 * time and reads positions and volume straight from the objects. The expected numbers come from
 * the scene text: a shake of 0.1, a 1 s flight and a 2 s fade from volume 0.6.
 */
#include "game/cinematics/intro_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

// A main apple and two more on a tree, a target point 4 m off and the intro's music.
class IntroControllerTest : public testsupport::WorldTest {
protected:
    IntroControllerTest() : WorldTest(WithAudio()) {}
    CinematicIntroController& Load(bool moveOnAttractionEnd) {
        LoadSceneText(std::string(R"({ "objects": [
          { "name": "Tree", "position": [0, 2, 0], "children": [
              { "id": "main", "name": "Main", "position": [1, 0, 0] },
              { "id": "a", "name": "A", "position": [-1, 0.5, 0] },
              { "id": "b", "name": "B", "position": [0, 1, 0] } ] },
          { "id": "target", "name": "Target", "position": [1, 2, -4] },
          { "id": "music", "name": "Music", "components": [ { "type": "AudioSource", "volume": 0.6 } ] },
          { "name": "Intro", "components": [ { "type": "CinematicIntroController", "mainAppleTransform": "#main",
              "shakingApples": ["#a", "#b"], "shakePower": 0.1, "targetPoint": "#target", "durationToTargetPoint": 1,
              "disableOnReachPosition": true, "musicSource": "#music:AudioSource", "musicFadeOutDuration": 2,
              "moveOnAttractionEnd": )") +
                      (moveOnAttractionEnd ? "true" : "false") + " } ] } ] }");
        Frame();
        return *Find("Intro")->GetComponent<CinematicIntroController>();
    }
    // Positions are relative to the tree at (0, 2, 0), so the main apple rests at (1, 0, 0) here
    // and at (1, 2, 0) in the world.
    vec3 Local(const char* path) {
        return Find("Tree")->FindChild(path)->transform.LocalPosition();
    }
};

TEST_F(IntroControllerTest,
       ShakingMovesTheApplesTogetherAndStoppingPutsThemBackOrSendsTheMainOneFlying) {
    for (const bool flies : {false, true}) {
        SCOPED_TRACE(flies ? "moves on attraction end" : "stays");
        CinematicIntroController& intro = Load(flies);
        intro.Shake();
        Step(0.2f);
        const vec3 offset = Local("Main") - vec3(1, 0, 0);
        EXPECT_GT(glm::length(offset), 0.0f);
        EXPECT_LE(std::abs(offset.x), 0.1f);
        EXPECT_EQ(offset.z, 0.0f);
        EXPECT_LT(glm::distance(Local("A") - vec3(-1, 0.5f, 0), offset), 1e-5f)
            << "one offset for every apple";
        intro.StopShaking();
        // No frame runs between the stop and these checks, so the side apples must be put back
        // within the call itself. The main one is checked later, as it may be in flight.
        EXPECT_EQ(Local("A"), vec3(-1, 0.5f, 0));
        EXPECT_EQ(Local("B"), vec3(0, 1, 0));
        Step(0.5f);
        engine::SceneObject* main = Find("Tree")->FindChild("Main");
        if (!flies) {
            EXPECT_EQ(Local("Main"), vec3(1, 0, 0));
            EXPECT_TRUE(main->ActiveSelf());
            continue;
        }
        // The flight goes from z 0 to z -4 in 1 s, which puts the apple at -2 after 0.5 s.
        EXPECT_NEAR(main->transform.Position().z, -2.0f, 0.1f) << "half-way at half the flight";
        Step(0.6f);
        // Now 1.1 s after the stop, the flight is over, and disableOnReachPosition has switched
        // the apple off.
        EXPECT_LT(glm::distance(main->transform.Position(), vec3(1, 2, -4)), 1e-5f);
        EXPECT_FALSE(main->ActiveSelf());
    }
}

TEST_F(IntroControllerTest, MusicFadesOutAndAFadeCutShortLeavesTheSourceAtItsVolume) {
    CinematicIntroController& intro = Load(false);
    engine::AudioSource* music = Find("Music")->GetComponent<engine::AudioSource>();
    intro.FadeOutMusic();
    Step(1.0f);
    // Half of the 2 s fade leaves half of 0.6.
    EXPECT_NEAR(music->volume, 0.3f, 0.02f);
    Step(1.1f);
    EXPECT_EQ(music->volume, 0.0f);

    CinematicIntroController& again = Load(false);
    music = Find("Music")->GetComponent<engine::AudioSource>();
    again.FadeOutMusic();
    Step(1.0f);
    // Disabled at about 0.3, the source must get back its full 0.6 and not keep the level the fade
    // had reached.
    again.SetEnabled(false);
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
}

}  // namespace
}  // namespace game
