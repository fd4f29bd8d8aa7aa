/*
 * Drives the footstep sound, the volumes that attach the player to moving platforms, and a zone
 * that pushes rigid bodies. Each test writes its scene as JSON, loads it, then acts through the
 * stick, a teleport or a component switch. Physics triggers report only while the simulation runs,
 * so a move is followed by a Step before the result is read. Where a check follows a call with no
 * Step between them, the effect has to happen inside that call.
 */
#include "game/player/player_attachments.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/store/settings_store.h"
#include "game/audio/sfx_manager.h"
#include "game/common/save_keys.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

class FootstepsTest : public testsupport::PlayerWorldTest {
protected:
    // The base fixture defaults to Bare() options; these tests ask for audio because they read
    // IsPlaying() from a real AudioSource.
    FootstepsTest() : PlayerWorldTest(WithAudio()) {}

    // LoadLevel comes first because it fills `player`, which the footsteps lookup needs. The
    // closing half second lets the player settle at its hover height before a test touches the
    // stick.
    void Load() {
        LoadLevel(R"({ "name": "SFX", "components": [ { "type": "SFXManager" } ] })");
        sfx = game::SFXManager::Instance.Get();
        footsteps = player->sceneObject.GetComponent<engine::AudioSource>();
        ASSERT_NE(sfx, nullptr);
        ASSERT_NE(footsteps, nullptr);
        Step(0.5f);
    }
    // A second is ample for the speed to ramp up or die away, and the assertion makes sure later
    // sound checks rest on a real change of running state. Each running second covers up to 5 m
    // along +Z and the default ground ends at z = 20, where the player stops at the ledge, so a
    // test has limited room for more runs.
    void Run(bool run) {
        SetStick({0, run ? 1.0f : 0.0f});
        Step(1);
        ASSERT_EQ(player->IsRunning(), run);
    }

    game::SFXManager* sfx = nullptr;
    engine::AudioSource* footsteps = nullptr;
};

TEST_F(FootstepsTest, LoopWhileRunningAndMutingSilencesThemUntilTheNextRun) {
    Load();
    EXPECT_FALSE(footsteps->IsPlaying());
    Run(true);
    EXPECT_TRUE(footsteps->IsPlaying());
    Run(false);
    EXPECT_FALSE(footsteps->IsPlaying());
    Run(true);
    ASSERT_TRUE(footsteps->IsPlaying());

    // No Step separates this from the check, so the loop must be cut by SetMute itself and not by
    // a later frame.
    sfx->SetMute(true);
    EXPECT_FALSE(footsteps->IsPlaying());  // at once
    sfx->SetMute(false);
    Step(1);  // still running: unmuting does not start them
    EXPECT_FALSE(footsteps->IsPlaying());
    // The stick is released first because the loop starts when a run begins; holding it down, as
    // the lines above show, gives no new start.
    Run(false);
    Run(true);
    EXPECT_TRUE(footsteps->IsPlaying());

    // Switched off with the component, they stop too.
    player->sceneObject.GetComponent<game::PlayerSoundEffects>()->SetEnabled(false);
    EXPECT_FALSE(footsteps->IsPlaying());
}

TEST_F(FootstepsTest, StaySilentWhenTheLevelStartsMuted) {
    // Stored before Load so that the value is already there when the level comes up; 0 means the
    // effects are off, which IsMuted confirms.
    engine::Store::SetInt(game::SaveKeys::SFXState, 0);
    Load();
    EXPECT_TRUE(player->sceneObject.GetComponent<game::PlayerSoundEffects>()->IsMuted());
    Run(true);
    EXPECT_FALSE(footsteps->IsPlaying());
}

// A deck that can move, with a raised carriage on it (its volume inside the deck's volume), and,
// away from it, two rafts side by side whose volumes overlap in the middle.
const char* kPlatforms = R"(
  { "id": "deck", "name": "Deck", "layer": "Ground", "position": [0, 0.25, 10], "components": [
      { "type": "BoxCollider", "size": [8, 0.5, 8] }, { "type": "RigidBody", "isKinematic": true } ] },
  { "id": "deckVolume", "name": "Deck Volume", "parent": "deck", "layer": "Triggers",
    "position": [0, 1.25, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [8, 2, 8] },
      { "type": "CustomTrigger", "layers": ["Player"] },
      { "type": "ParentPlayerToTransform", "parentTrigger": "#deckVolume:CustomTrigger",
        "targetParent": "#deck" } ] },
  { "id": "carriage", "name": "Carriage", "parent": "deck", "layer": "Ground", "position": [0, 0.5, 2],
    "components": [ { "type": "BoxCollider", "size": [2, 0.5, 2] } ] },
  { "id": "carriageVolume", "name": "Carriage Volume", "parent": "carriage", "layer": "Triggers",
    "position": [0, 1.25, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
      { "type": "CustomTrigger", "layers": ["Player"] },
      { "type": "ParentPlayerToTransform", "parentTrigger": "#carriageVolume:CustomTrigger",
        "targetParent": "#carriage" } ] },
  { "id": "raftA", "name": "Raft A", "layer": "Ground", "position": [12, 0.25, 0], "components": [
      { "type": "BoxCollider", "size": [4, 0.5, 4] }, { "type": "RigidBody", "isKinematic": true } ] },
  { "id": "raftB", "name": "Raft B", "layer": "Ground", "position": [16, 0.25, 0], "components": [
      { "type": "BoxCollider", "size": [4, 0.5, 4] }, { "type": "RigidBody", "isKinematic": true } ] },
  { "id": "volumeA", "name": "Volume A", "layer": "Triggers", "position": [12, 1.5, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [5, 2, 4] },
      { "type": "CustomTrigger", "layers": ["Player"] },
      { "type": "ParentPlayerToTransform", "parentTrigger": "#volumeA:CustomTrigger",
        "targetParent": "#raftA" } ] },
  { "id": "volumeB", "name": "Volume B", "layer": "Triggers", "position": [16, 1.5, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [5, 2, 4] },
      { "type": "CustomTrigger", "layers": ["Player"] },
      { "type": "ParentPlayerToTransform", "parentTrigger": "#volumeB:CustomTrigger",
        "targetParent": "#raftB" } ] })";

class ParentingTest : public testsupport::PlayerWorldTest {
protected:
    // The start at z = -5 lies outside every volume: the deck's begins at z = 6 and the rafts' at
    // x = 9.5. The assertion fixes "no parent" as the baseline for the moves that follow.
    void Load() {
        LoadLevel(kPlatforms, {0, 1.1f, -5});
        Step(0.5f);
        ASSERT_EQ(player->sceneObject.Parent(), nullptr);
    }
    // Teleporting skips the space in between, so only the volumes at the two ends matter. The 0.2
    // s afterwards gives the triggers several physics steps to report the exits and entries.
    void PlaceAt(vec3 p) {
        body->Teleport(p, body->Rotation());
        Step(0.2f);
    }
    // Gives a detached player a printable name, so a table row can expect "(none)" like any other
    // parent.
    std::string ParentName() const {
        const engine::SceneObject* parent = player->sceneObject.Parent();
        return parent ? parent->name : "(none)";
    }
};

// The player belongs to the volume entered last among those that still hold it. Stepping off the
// carriage must therefore hand it back to the deck although the deck's volume was never left or
// entered again.
TEST_F(ParentingTest, TheInnermostVolumeStillHoldingThePlayerCarriesIt) {
    struct Move { const char* where; vec3 to; const char* parent; };
    // The rows form one walk, each starting where the last ended, so their order matters. The raft
    // volumes are 5 wide around x = 12 and x = 16: A spans 9.5 to 14.5 and B 13.5 to 18.5. So x =
    // 14 is in both, 11 only in A and 16.5 only in B.
    const Move moves[] = {
        // Nested: the carriage's volume lies inside the deck's.
        {"onto the deck", {0, 1.6f, 8}, "Deck"},
        {"onto the carriage", {0, 2.1f, 12}, "Carriage"},
        {"off the carriage, still on the deck", {-2.5f, 1.6f, 8}, "Deck"},
        {"off the deck", {0, 1.1f, -5}, "(none)"},
        // Side by side: the rafts' volumes overlap between them.
        {"onto raft A", {11, 1.6f, 0}, "Raft A"},
        {"into the overlap", {14, 1.6f, 0}, "Raft B"},
        {"out of A's volume, still on B", {16.5f, 1.6f, 0}, "Raft B"},
        {"back across to A", {11, 1.6f, 0}, "Raft A"},
        {"off both", {0, 1.1f, -5}, "(none)"},
    };
    Load();
    for (const Move& m : moves) {
        SCOPED_TRACE(m.where);
        PlaceAt(m.to);
        EXPECT_EQ(ParentName(), m.parent);
    }
}

TEST_F(ParentingTest, AMovingDeckCarriesThePlayerAlong) {
    Load();
    PlaceAt({0, 1.6f, 8});
    ASSERT_EQ(ParentName(), "Deck");
    engine::SceneObject* deck = Find("Deck");
    const vec3 start = PlayerPosition();
    // 60 frames of 0.05 m move the deck 3 m. The stick is never touched, so the player's own shift
    // in x can only come from the deck.
    for (int i = 0; i < 60; ++i) {
        deck->transform.SetPosition(deck->transform.Position() + vec3(0.05f, 0, 0));
        Frame();
    }
    EXPECT_NEAR(PlayerPosition().x, start.x + 3, 0.1f);
    EXPECT_NEAR(PlayerPosition().z, start.z, 0.1f);
    // The deck's top is at 0.25 + 0.25 = 0.5, and the player hovers 1.08 above what it stands on,
    // which gives 1.58.
    EXPECT_NEAR(PlayerPosition().y, 1.58f, 0.05f);
    EXPECT_EQ(ParentName(), "Deck");
}

TEST_F(ParentingTest, SwitchingAVolumeOffAndOnKeepsEachEntryAndExit) {
    Load();
    // The switching happens while the player is outside, so it must not disturb the next entry and
    // exit. The later position x = 11 is in volume A only; volume B cannot stand in for a failed
    // entry.
    auto* volume = Find("Volume A")->GetComponent<game::ParentPlayerToTransform>();
    for (int i = 0; i < 3; ++i) {
        volume->SetEnabled(false);
        volume->SetEnabled(true);
    }
    PlaceAt({11, 1.6f, 0});
    EXPECT_EQ(ParentName(), "Raft A");
    PlaceAt({0, 1.1f, -5});
    EXPECT_EQ(ParentName(), "(none)");
    // Switched off, it ignores the player.
    volume->SetEnabled(false);
    PlaceAt({11, 1.6f, 0});
    EXPECT_EQ(ParentName(), "(none)");
}

class PushZoneTest : public testsupport::WorldTest {};

TEST_F(PushZoneTest, PushesAlongItsForwardInTheChosenModeWhileTheBodyStays) {
    struct Case { const char* mode; float mass; float velocityAfterOneSecond; };
    // 50 physics steps of 0.02 s with force 10.
    const Case cases[] = {
        {"Force", 2, 5},            // 10 / 2 per second
        {"Acceleration", 2, 10},    // 10 per second, whatever the mass
        {"Impulse", 2, 250},        // 10 / 2 every step
        {"VelocityChange", 2, 500}, // 10 every step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // "Direction" is turned 90 degrees about Y, so its forward is +X and the push shows up in
        // dv.x. The zone is this wide because the fastest case gains 10 m/s every step and covers
        // about 255 m in the measured second, which must stay within the 1000 m on that side.
        LoadSceneText(std::string(R"({ "objects": [
          { "id": "dir", "name": "Direction", "rotation": [0, 90, 0] },
          { "id": "zone", "name": "Zone", "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [2000, 20, 2000] },
              { "type": "CustomTrigger", "layers": ["Default"] },
              { "type": "RigidPusher", "trigger": "#zone:CustomTrigger", "forceForward": "#dir",
                "force": 10, "forceMode": ")") + c.mode + R"(" } ] },
          { "name": "Crate", "components": [ { "type": "SphereCollider", "radius": 0.5 },
              { "type": "RigidBody", "mass": )" + std::to_string(c.mass) +
                      R"(, "useGravity": false } ] } ] })");
        auto* crate = Find("Crate")->GetComponent<engine::RigidBody>();
        // Let the zone see the crate, then measure a whole second of stays.
        for (int i = 0; i < 100 && glm::length(crate->Velocity()) == 0; ++i) Step(0.02f, 0.02f);
        // Pushes given before the measurement drop out of the difference. The wait above is capped
        // at 100 steps, so a zone that never pushes fails the checks below instead of hanging the
        // test.
        const vec3 v0 = crate->Velocity();
        Step(1, 0.02f);
        const vec3 dv = crate->Velocity() - v0;
        // One step out of 50 is 2 %, so the 3 % margin allows for one step more or less at the
        // ends, but not two.
        EXPECT_NEAR(dv.x, c.velocityAfterOneSecond, c.velocityAfterOneSecond * 0.03f);
        EXPECT_NEAR(dv.y, 0, 0.01f);
        EXPECT_NEAR(dv.z, 0, 0.01f);
    }
}

}  // namespace
