/*
 * Checks that the dinosaur's footstep sound follows its running state and the sound manager's
 * mute. Load builds a level with both components and mounts the player, since the stick moves the
 * dinosaur only while it is ridden; Run then switches between running and standing.
 */
#include "game/mounts/mount_sfx.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/audio/sfx_manager.h"
#include "tests/game/mounts/dino_fixture.h"

namespace {

class MountSFXTest : public testsupport::DinoWorldTest {
protected:
    MountSFXTest() : DinoWorldTest(WithAudio()) {}

    void Load() {
        LoadDino(R"({ "name": "SFX", "components": [ { "type": "SFXManager" } ] })");
        sfx = game::SFXManager::Instance.Get();
        steps = dino->sceneObject.GetComponent<game::MountSFX>();
        ASSERT_NE(sfx, nullptr);
        ASSERT_NE(steps, nullptr);
        footsteps = steps->footStepsSource.Get();
        ASSERT_NE(footsteps, nullptr);
        Mount();
    }
    // Steps long enough for the dinosaur to reach the wanted state and asserts it, so a silent
    // source cannot be mistaken for a dinosaur that never ran.
    void Run(bool run) {
        SetStick({0, run ? 1.0f : 0.0f});
        Step(0.8f);
        ASSERT_EQ(dino->IsRunning(), run);
    }

    game::SFXManager* sfx = nullptr;
    game::MountSFX* steps = nullptr;
    engine::AudioSource* footsteps = nullptr;
};

TEST_F(MountSFXTest, FootstepsFollowTheRunAndFallSilentWhileMuted) {
    Load();
    EXPECT_FALSE(footsteps->IsPlaying());
    Run(true);
    EXPECT_TRUE(footsteps->IsPlaying());
    Run(false);
    EXPECT_FALSE(footsteps->IsPlaying());
    Run(true);
    sfx->SetMute(true);
    EXPECT_FALSE(footsteps->IsPlaying());  // muting mid-run stops them at once
    Run(false);
    Run(true);
    EXPECT_FALSE(footsteps->IsPlaying());  // never start while muted
    sfx->SetMute(false);
    // The mute is lifted mid-run, so the dinosaur is stopped and started again to give the sound a
    // fresh start to follow.
    Run(false);
    Run(true);
    EXPECT_TRUE(footsteps->IsPlaying());
}

TEST_F(MountSFXTest, SwitchedOffAndOnItStillListensAndKnowsTheMute) {
    Load();
    Run(true);
    steps->SetEnabled(false);
    EXPECT_FALSE(footsteps->IsPlaying());
    steps->SetEnabled(true);
    Run(false);
    Run(true);
    EXPECT_TRUE(footsteps->IsPlaying());
    // Muted while switched off: it learns so when switched on again.
    Run(false);
    steps->SetEnabled(false);
    // Changed while the component is off, so it must pick up the current mute on being enabled.
    sfx->SetMute(true);
    steps->SetEnabled(true);
    EXPECT_TRUE(steps->IsMuted());
    Run(true);
    EXPECT_FALSE(footsteps->IsPlaying());
}

}  // namespace
