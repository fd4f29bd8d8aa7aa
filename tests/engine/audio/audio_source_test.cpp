/*
 * These tests drive AudioSource through simulated world frames and check it from three sides: what
 * the source itself reports, how many voices the mixer holds, and how loud a mixed block comes
 * out. Clips are generated in memory with one constant sample value, so length and gain can be
 * worked out by hand. The fixture starts a world with audio, and most expectations depend on
 * frames being run before they are read, since playing time follows game time. One test loads
 * clips from files named in scene text, and another takes the audio system away.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

// The tolerance of 0.011 used for times below is one such frame plus a little rounding.
constexpr float kFrame = 0.01f;

// Constant samples, so a mixed block shows a voice's gain directly.
std::shared_ptr<AudioClip> Tone(double seconds, const std::string& name = "tone") {
    // The sample count is seconds times rate, so Tone(0.5) holds 4000 samples and lasts 0.5 s at
    // pitch 1.
    constexpr int rate = 8000;
    return std::make_shared<AudioClip>(
        name, rate, 1, std::vector<float>(static_cast<size_t>(seconds * rate), 0.5f));
}

class AudioSourceTest : public testsupport::WorldTest {
protected:
    AudioSourceTest() : WorldTest(WithAudio()) {}

    AudioSource& MakeSource(const std::string& name = "Speaker") {
        return *World().CreateObject(name).AddComponent<AudioSource>();
    }
    AudioMixer& Mixer() { return AudioSystem::Instance()->Mixer(); }

    // Gain of everything playing, read from the end of one mixed block.
    float Level() {
        // The block is interleaved stereo, so index 2 * 63 is the left sample of the last frame.
        // Dividing by the 0.5 that Tone writes turns it into a gain: a sample of 0.125 means 0.25.
        // Voices add up, so the sound must still be running when this is called.
        float block[2 * 64];
        Mixer().Mix(block, 64, 48000);
        return block[2 * 63] / 0.5f;
    }

    // Game seconds until the source stops reporting playing (capped).
    double PlayingFor(AudioSource& source, double cap = 5.0) {
        // Time is counted in whole frames, so the result can be off by about one frame. The cap
        // ends the loop for a source that never stops, such as a looping one.
        double t = 0;
        while (source.IsPlaying() && t < cap) {
            Frame(kFrame);
            t += kFrame;
        }
        return t;
    }
};

TEST_F(AudioSourceTest, PlayRestartsAndPauseHoldsThePlaceWithoutReportingPlaying) {
    AudioSource& source = MakeSource();
    source.clip = Tone(1.0);
    source.Play();
    Step(0.5f, kFrame);
    EXPECT_NEAR(source.Time(), 0.5, 0.011);

    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), 0.0);
    EXPECT_EQ(Mixer().ActiveVoiceCount(), 1);  // the restart cut the first sound

    Step(0.3f, kFrame);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    const double held = source.Time();
    // Two seconds is longer than the 0.7 s left in the clip, so a clock that kept running would
    // show up here. The comparison is exact because a paused position must not move at all.
    Step(2.0f, kFrame);
    EXPECT_DOUBLE_EQ(source.Time(), held);

    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    // 0.3 s of the 1 s clip had played before the pause, which leaves 0.7 s.
    EXPECT_NEAR(PlayingFor(source), 0.7, 0.011);

    source.Play();
    // Unlike Pause, Stop leaves neither state set, and the voice is gone without a frame in
    // between.
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsPaused());
    EXPECT_EQ(Mixer().ActiveVoiceCount(), 0);
}

TEST_F(AudioSourceTest, SoundsLastTheirClipAtThePitchOfTheirPlay) {
    struct Case {
        const char* name;
        float pitch, pitchAfterPlay;
        bool oneShot, loop;
        double seconds;  // how long it reports playing; the cap for a loop
    };
    // Duration is clip length divided by the pitch at the moment of play. The 0.5 s clip at pitch
    // 0.5 lasts 1.0 s even though pitch is then set to 2, which would have given 0.25 s. The last
    // one-shot row checks the same for PlayOneShot.
    const Case cases[] = {
        {"plain", 1.0f, 1.0f, false, false, 0.5},
        {"octave up", 2.0f, 2.0f, false, false, 0.25},
        {"pitch changed while playing", 0.5f, 2.0f, false, false, 1.0},
        {"one-shot", 1.0f, 1.0f, true, false, 0.5},
        {"one-shot octave up", 2.0f, 1.0f, true, false, 0.25},
        {"loop", 1.0f, 1.0f, false, true, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource& source = MakeSource(c.name);
        source.pitch = c.pitch;
        source.loop = c.loop;
        if (c.oneShot) {
            source.PlayOneShot(Tone(0.5), 0.5f);
        } else {
            source.clip = Tone(0.5);
            source.Play();
        }
        source.pitch = c.pitchAfterPlay;
        EXPECT_TRUE(source.IsPlaying());
        // The cap of 3.0 equals the loop row's expected seconds, so that row passes only if the
        // source is still playing when the cap is reached.
        EXPECT_NEAR(PlayingFor(source, 3.0), c.seconds, 0.011);
        // The source stays in the world after its round, so the loop has to be ended here.
        source.Stop();
    }
}

TEST_F(AudioSourceTest, DisablingDeactivatingOrDestroyingStopsEverySound) {
    enum class How { DisableComponent, DeactivateParent, DestroyObject, DestroyComponent };
    for (How how : {How::DisableComponent, How::DeactivateParent, How::DestroyObject,
                    How::DestroyComponent}) {
        SCOPED_TRACE(static_cast<int>(how));
        SceneObject& parent = World().CreateObject("Parent");
        SceneObject& child = World().CreateObject("Child", &parent);
        AudioSource& source = *child.AddComponent<AudioSource>();
        source.clip = Tone(1.0);
        source.loop = true;
        source.Play();
        source.PlayOneShot(Tone(1.0));
        // One voice is the looping clip and the other the one-shot; both must exist first, or the
        // zero below would prove nothing.
        ASSERT_EQ(Mixer().ActiveVoiceCount(), 2);
        switch (how) {
            case How::DisableComponent: source.SetEnabled(false); break;
            case How::DeactivateParent: parent.SetActive(false); break;
            case How::DestroyObject: World().Destroy(&child); break;
            case How::DestroyComponent: World().Destroy(&source); break;
        }
        // Destroy only marks its target until the end of the frame, so a frame has to pass before
        // the voices are counted.
        Frame(kFrame);
        EXPECT_EQ(Mixer().ActiveVoiceCount(), 0);
        // Clears whatever is left of the pair, so the next round starts with no objects of this
        // one.
        World().DestroyImmediate(&parent);
    }
}

TEST_F(AudioSourceTest, PlayOnADisabledSourceWarnsAndPlaysNothing) {
    AudioSource& source = MakeSource();
    source.clip = Tone(1.0);
    source.SetEnabled(false);
    source.Play();
    // Each refused call logs its own warning, hence the count of 2 below.
    source.PlayOneShot(source.clip);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Mixer().ActiveVoiceCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "disabled or inactive"), 2);
}

TEST_F(AudioSourceTest, VolumeAndMuteReachSoundsAlreadyPlaying) {
    AudioSource& source = MakeSource();
    source.clip = Tone(5.0);
    source.loop = true;
    source.Play();
    EXPECT_NEAR(Level(), 1.0f, 1e-4f);
    // SetMute is heard in the very next mix, with no frame run, unlike the plain write to volume
    // further down.
    source.SetMute(true);
    EXPECT_NEAR(Level(), 0.0f, 1e-4f);
    source.SetMute(false);
    source.volume = 0.25f;  // a plain field write lands by the end of the frame
    Frame(kFrame);
    EXPECT_NEAR(Level(), 0.25f, 1e-4f);
    source.PlayOneShot(Tone(5.0), 2.0f);  // scaled by the source's volume: 0.5 more
    // The loop gives 0.25 and the one-shot 0.25 * 2.0 = 0.5.
    EXPECT_NEAR(Level(), 0.75f, 1e-4f);
    source.SetMute(true);
    EXPECT_NEAR(Level(), 0.0f, 1e-4f);

    // Mixer groups: the source's output is taken at play.
    AudioSystem::Instance()->SetGroupVolume("Music", 0.5f);
    source.SetMute(false);
    source.SetVolume(1.0f);
    // Stop must end the 5 s one-shot as well as the loop, or its gain would be added to the 0.5
    // expected below.
    source.Stop();
    source.output = "Music";
    source.Play();
    EXPECT_NEAR(Level(), 0.5f, 1e-4f);
    AudioSystem::Instance()->SetGroupMute("Music", true);
    EXPECT_NEAR(Level(), 0.0f, 1e-4f);
}

TEST_F(AudioSourceTest, ClipFieldsLoadFromPathsAndShareOneClip) {
    const auto wav = std::filesystem::path(VV_SOURCE_DIR) / "assets/audio/sfx/level_alert.wav";
    std::filesystem::create_directories(assetsDir / "audio");
    std::filesystem::copy_file(wav, assetsDir / "audio/alert.wav");
    LoadSceneText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "AudioSource", "clip": "audio/alert.wav",
                                         "playOnEnable": true, "output": "Effects" } ] },
        { "name": "B", "components": [ { "type": "AudioSource", "clip": "@audio/alert.wav" } ] },
        { "name": "Lost", "components": [ { "type": "AudioSource", "clip": "audio/none.wav" } ] },
        { "name": "Out", "components": [ { "type": "AudioSource", "clip": "../secret.wav" } ] }
    ] })");
    auto* a = Find("A")->GetComponent<AudioSource>();
    auto* b = Find("B")->GetComponent<AudioSource>();
    ASSERT_TRUE(a->clip);
    // The plain path and the one with a leading @ lead to the same clip object, not to two equal
    // copies.
    EXPECT_EQ(a->clip.Get(), b->clip.Get());
    // The name is the file name without folder or extension, taken from the copy and not from the
    // source asset.
    EXPECT_EQ(a->clip->Name(), "alert");
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_NEAR(PlayingFor(*a), a->clip->LengthSeconds(), 0.011);

    EXPECT_FALSE(Find("Lost")->GetComponent<AudioSource>()->clip);
    EXPECT_FALSE(Find("Out")->GetComponent<AudioSource>()->clip);
    // The two bad paths cost one error each and leave their clip empty, while the other objects of
    // the scene still load.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "Lost"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "leaves the assets folder"), 1);
}

TEST_F(AudioSourceTest, WorldWithoutAnAudioSystemPlaysSilentlyByGameTime) {
    AudioSystem::Uninstall();
    AudioSource& source = MakeSource();
    source.clip = Tone(0.5);
    EXPECT_FALSE(source.IsPlaying());
    // Play installs a silent system when none exists, so callers need no check of their own.
    source.Play();
    ASSERT_NE(AudioSystem::Instance(), nullptr);
    EXPECT_TRUE(AudioSystem::Instance()->IsSilent());
    EXPECT_EQ(log.Count(LogLevel::Information, "No audio system"), 1);
    EXPECT_NEAR(PlayingFor(source), 0.5, 0.011);

    // Ids of a replaced system never reach the new one's voices.
    source.loop = true;
    source.Play();
    AudioSystem::Install(World(), true);
    EXPECT_FALSE(source.IsPlaying());
    AudioSource& other = MakeSource("Other");
    other.clip = Tone(1.0);
    other.Play();
    // The source still remembers a voice of the old system. Its Stop must not end the voice the
    // new system gave to the other source, even if both ids have the same value.
    source.Stop();
    EXPECT_TRUE(other.IsPlaying());
}

}  // namespace
}  // namespace engine
