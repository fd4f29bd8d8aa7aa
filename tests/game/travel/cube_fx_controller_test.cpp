/*
 * Checks a component that fades a looping drag sound in while its rigid body moves and out once it
 * stops, and that obeys the mute switch of the sound manager. The tests write the clip first, then
 * load the scene that names it, then set the body's velocity and step time. The fade is read from
 * the controller, and whether anything plays from the audio source.
 */
#include "game/travel/cube_fx_controller.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/physics/rigid_body.h"
#include "game/audio/sfx_manager.h"
#include "tests/support/world_fixture.h"

namespace {

class DragSoundTest : public testsupport::WorldTest {
protected:
    DragSoundTest() : WorldTest(WithAudio()) {}

    void Load() {
        // With no gravity and no drag the crate keeps its speed until the next Push, so the test
        // alone decides when it moves.
        LoadSceneText(R"({ "objects": [
          { "name": "SFX", "components": [ { "type": "SFXManager" } ] },
          { "id": "crate", "name": "Crate", "position": [0, 1, 0], "components": [
              { "type": "BoxCollider" }, { "type": "RigidBody", "useGravity": false, "drag": 0 },
              { "type": "AudioSource", "clip": "drag.wav", "loop": true, "volume": 0 },
              { "type": "CubeFX_Controller", "audioSource": "#crate:AudioSource", "moveThresholdLimit": 0.05,
                "audioLerpInScale": 0.5, "audioLerpOutScale": 0.5, "audioVolume": 0.3 } ] } ] })");
        sfx = game::SFXManager::Instance.Get();
        drag = Find("Crate")->GetComponent<game::CubeFX_Controller>();
        body = Find("Crate")->GetComponent<engine::RigidBody>();
        source = Find("Crate")->GetComponent<engine::AudioSource>();
        ASSERT_NE(sfx, nullptr);
        ASSERT_NE(drag, nullptr);
    }
    void Push(float speed) { body->SetVelocity({speed, 0, 0}); }
    void WriteClip() {
        // A second of silence: long enough to loop.
        std::string wav = "RIFF";
        // RIFF numbers are little-endian, so the lowest byte is appended first.
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff); };
        auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff); };
        const uint32_t samples = 22050;
        // The RIFF size leaves out the 8 bytes before the form type: 36 header bytes plus 22050 *
        // 2 of samples make 44136.
        u32(36 + samples * 2);
        wav += "WAVEfmt ";
        // PCM, one channel, 22050 frames a second of 2 bytes each, hence 44100 bytes a second. The
        // comma operator runs left to right, which keeps the fields in file order.
        u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
        wav += "data";
        u32(samples * 2);
        wav += std::string(samples * 2, '\0');
        WriteAsset("drag.wav", wav);
    }

    game::SFXManager* sfx = nullptr;
    game::CubeFX_Controller* drag = nullptr;
    engine::RigidBody* body = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST_F(DragSoundTest, FadesInWhileTheBodyMovesAndOutOnceItStops) {
    WriteClip();
    Load();
    Step(0.2f);
    EXPECT_FALSE(source->IsPlaying());
    Push(2);
    Step(0.3f);
    EXPECT_TRUE(source->IsPlaying());
    // The volume climbs by 0.5 a second: 0.3 s gives 0.15, and the peak of 0.3 is reached after
    // 0.6 s.
    EXPECT_NEAR(drag->CurrentVolume(), 0.15f, 0.02f);
    Step(1);
    EXPECT_NEAR(drag->CurrentVolume(), 0.3f, 1e-4f);  // held at its loudest
    Push(0);
    Step(0.3f);
    EXPECT_NEAR(drag->CurrentVolume(), 0.15f, 0.02f);
    EXPECT_TRUE(source->IsPlaying());
    // The remaining 0.15 is gone after another 0.3 s, so 0.5 s is enough for the source to stop as
    // well.
    Step(0.5f);
    EXPECT_EQ(drag->CurrentVolume(), 0);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(DragSoundTest, MutingSilencesItAndItHearsTheSwitchAfterBeingSwitchedOffAndOn) {
    WriteClip();
    Load();
    Push(2);
    Step(0.5f);
    ASSERT_TRUE(source->IsPlaying());
    sfx->SetMute(true);
    // No time is stepped in between, so the mute has to take effect inside the SetMute call.
    EXPECT_FALSE(source->IsPlaying());
    Step(0.5f);
    EXPECT_FALSE(source->IsPlaying());  // still moving, still silent
    sfx->SetMute(false);
    // The crate was never stopped, so the sound returns without a new push.
    Step(0.5f);
    EXPECT_TRUE(source->IsPlaying());
    // Switched off and on again, it still hears the switch.
    drag->SetEnabled(false);
    drag->SetEnabled(true);
    sfx->SetMute(true);
    EXPECT_TRUE(drag->IsMuted());
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
