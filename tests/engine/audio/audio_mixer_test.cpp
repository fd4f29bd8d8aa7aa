#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kDeviceRate = 48000;

std::shared_ptr<AudioClip> Sine(double seconds, int rate = 24000, float amplitude = 0.5f) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
    return std::make_shared<AudioClip>("sine", rate, 1, std::move(samples));
}

// Mixes `frames` frames in device-sized blocks and returns the RMS of the last block.
float MixFrames(AudioMixer& mixer, long frames, int block = 512) {
    std::vector<float> out(static_cast<std::size_t>(2 * block));
    double sum = 0.0;
    int last = 0;
    while (frames > 0) {
        last = static_cast<int>(std::min<long>(block, frames));
        mixer.Mix(out.data(), last, kDeviceRate);
        frames -= last;
    }
    for (int i = 0; i < 2 * last; ++i) sum += out[static_cast<std::size_t>(i)] * out[static_cast<std::size_t>(i)];
    return last ? static_cast<float>(std::sqrt(sum / (2 * last))) : 0.0f;
}

enum class Clock { Mix, Advance };

void RunClock(AudioMixer& mixer, Clock clock, long frames) {
    if (clock == Clock::Mix) {
        MixFrames(mixer, frames);
        return;
    }
    // Whole game frames, then the remainder, as a frame loop would feed the silent device.
    const long perFrame = kDeviceRate / 60;
    for (; frames >= perFrame; frames -= perFrame) mixer.Advance(1.0 / 60.0);
    if (frames > 0) mixer.Advance(static_cast<double>(frames) / kDeviceRate);
}

TEST(AudioMixer, PlayPauseUnpauseStopAndStaleIds) {
    AudioMixer mixer;
    auto clip = Sine(1.0);
    const VoiceId id = mixer.Play(clip, {.group = "Effects"});
    ASSERT_TRUE(id.Valid());
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_FALSE(mixer.IsPaused(id));

    MixFrames(mixer, kDeviceRate / 10);
    EXPECT_NEAR(mixer.Position(id), 0.1, 1e-6);

    mixer.Pause(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_TRUE(mixer.IsPaused(id));
    EXPECT_EQ(MixFrames(mixer, kDeviceRate / 10), 0.0f) << "paused voices are silent";
    mixer.Advance(0.5);
    EXPECT_NEAR(mixer.Position(id), 0.1, 1e-6) << "paused voices hold their place";

    mixer.Unpause(id);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_GT(MixFrames(mixer, 512), 0.3f);

    // Pitch belongs to the voice: changing it moves the running voice at the new rate.
    mixer.SetPitch(id, 2.0f);
    const double before = mixer.Position(id);
    mixer.Advance(0.1);
    EXPECT_NEAR(mixer.Position(id) - before, 0.2, 1e-6);

    mixer.Stop(id);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_FALSE(mixer.IsPaused(id));
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);

    // The freed slot is reused; the old id must not reach the new voice.
    const VoiceId next = mixer.Play(clip);
    ASSERT_EQ(next.slot, id.slot);
    ASSERT_NE(next, id);
    LogCapture log;
    for (VoiceId stale : {id, VoiceId{}, VoiceId{9999, 1}}) {
        mixer.Pause(stale);
        mixer.SetVolume(stale, 0.0f);
        mixer.SetPitch(stale, 3.0f);
        mixer.Stop(stale);
        EXPECT_FALSE(mixer.IsPlaying(stale));
        EXPECT_FALSE(mixer.IsPaused(stale));
        EXPECT_EQ(mixer.Position(stale), 0.0);
    }
    EXPECT_TRUE(mixer.IsPlaying(next));
    EXPECT_GT(MixFrames(mixer, 512), 0.3f) << "stale SetVolume left the new voice alone";
    EXPECT_TRUE(log.Lines().empty());
}

TEST(AudioMixer, OneShotEndsAfterLengthOverPitchOnBothClocks) {
    const double length = 0.5;
    for (float pitch : {0.5f, 0.7f, 1.0f, 2.0f, 3.3f}) {
        for (Clock clock : {Clock::Mix, Clock::Advance}) {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << " clock "
                                            << (clock == Clock::Mix ? "Mix" : "Advance"));
            AudioMixer mixer;
            const VoiceId id = mixer.Play(Sine(length), {.pitch = pitch});
            const long end = static_cast<long>(std::ceil(length / pitch * kDeviceRate));
            RunClock(mixer, clock, end / 2);
            EXPECT_NEAR(mixer.Position(id), pitch * (end / 2) / double(kDeviceRate), 1e-6);
            RunClock(mixer, clock, end - 1 - end / 2);
            EXPECT_TRUE(mixer.IsPlaying(id)) << "still playing one frame before the end";
            RunClock(mixer, clock, 2);
            EXPECT_FALSE(mixer.IsPlaying(id));
            EXPECT_FALSE(mixer.IsPaused(id));
            EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
        }
    }
}

TEST(AudioMixer, LoopsWrapIdenticallyOnBothClocks) {
    AudioMixer viaMix, viaAdvance;
    auto clip = Sine(0.1);
    const VoiceId a = viaMix.Play(clip, {.pitch = 1.5f, .loop = true});
    const VoiceId b = viaAdvance.Play(clip, {.pitch = 1.5f, .loop = true});
    const long frames = kDeviceRate * 2 + 1234;
    RunClock(viaMix, Clock::Mix, frames);
    RunClock(viaAdvance, Clock::Advance, frames);
    EXPECT_TRUE(viaMix.IsPlaying(a));
    EXPECT_TRUE(viaAdvance.IsPlaying(b));
    const double expected = std::fmod(1.5 * frames / kDeviceRate, 0.1);
    EXPECT_NEAR(viaMix.Position(a), expected, 1e-6);
    EXPECT_NEAR(viaAdvance.Position(b), expected, 1e-6);
    EXPECT_GT(MixFrames(viaMix, 512), 0.3f) << "a wrapped loop still sounds";
}

TEST(AudioMixer, ResamplesByInterpolatingBetweenClipFrames) {
    // A stereo ramp at half the device rate: every other output frame falls half way.
    std::vector<float> samples;
    for (int i = 0; i < 100; ++i) {
        samples.push_back(0.005f * i);
        samples.push_back(-0.005f * i);
    }
    AudioMixer mixer;
    mixer.Play(std::make_shared<AudioClip>("ramp", kDeviceRate / 2, 2, samples));
    std::vector<float> out(2 * 64);
    mixer.Mix(out.data(), 64, kDeviceRate);
    for (int i = 0; i < 64; ++i) {
        ASSERT_NEAR(out[2 * i], 0.0025f * i, 1e-6f) << "frame " << i;
        ASSERT_NEAR(out[2 * i + 1], -0.0025f * i, 1e-6f) << "frame " << i;
    }
}

TEST(AudioMixer, GroupVolumeAndMuteScaleTheOutput) {
    struct Case {
        const char* label;
        float master, effects;
        bool muteMaster, muteEffects;
        float voice;
        float expected;  // gain on the effects voice
    };
    const Case cases[] = {
        {"unity", 1, 1, false, false, 1, 1},
        {"effects half", 1, 0.5f, false, false, 1, 0.5f},
        {"master and effects", 0.5f, 0.5f, false, false, 1, 0.25f},
        {"voice volume", 1, 1, false, false, 0.3f, 0.3f},
        {"effects muted", 1, 1, false, true, 1, 0},
        {"master muted", 1, 1, true, false, 1, 0},
    };
    const float unity = 0.5f / std::sqrt(2.0f);  // RMS of the 0.5 sine
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AudioMixer mixer;
        mixer.SetGroupVolume("Master", c.master);
        mixer.SetGroupVolume("Effects", c.effects);
        mixer.SetGroupMute("Master", c.muteMaster);
        mixer.SetGroupMute("Effects", c.muteEffects);
        const VoiceId id = mixer.Play(Sine(2.0), {.group = "Effects", .volume = c.voice});
        EXPECT_NEAR(MixFrames(mixer, 4800, 4800), unity * c.expected, 0.01f);

        // Changing a group or voice mid-play takes hold within a block.
        mixer.SetGroupMute("Effects", false);
        mixer.SetGroupMute("Master", false);
        mixer.SetGroupVolume("Master", 1);
        mixer.SetGroupVolume("Effects", 1);
        mixer.SetVolume(id, 1);
        MixFrames(mixer, 4800, 4800);
        EXPECT_NEAR(MixFrames(mixer, 4800, 4800), unity, 0.01f);
    }

    // Effects settings leave music alone, and the groups report what was set.
    AudioMixer mixer;
    mixer.SetGroupVolume("Effects", 0.2f);
    mixer.SetGroupMute("Effects", true);
    mixer.Play(Sine(2.0), {.group = "Music"});
    EXPECT_NEAR(MixFrames(mixer, 4800, 4800), unity, 0.01f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume("Effects"), 0.2f);
    EXPECT_TRUE(mixer.IsGroupMuted("Effects"));
    EXPECT_FALSE(mixer.IsGroupMuted("Music"));
    ASSERT_TRUE(mixer.AddGroup("Voices"));
    EXPECT_TRUE(mixer.HasGroup("Voices"));
}

TEST(AudioMixer, LoudPilesSaturateSoftlyWithinFullScale) {
    AudioMixer mixer;
    for (int i = 0; i < 12; ++i) mixer.Play(Sine(1.0, 24000, 0.9f));
    std::vector<float> out(2 * 2048);
    mixer.Mix(out.data(), 2048, kDeviceRate);
    float peak = 0.0f;
    for (float s : out) {
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f);

    // Quiet material passes untouched.
    AudioMixer quiet;
    quiet.Play(Sine(1.0, 24000, 0.5f));
    quiet.Mix(out.data(), 2048, kDeviceRate);
    float quietPeak = 0.0f;
    for (float s : out) quietPeak = std::max(quietPeak, std::fabs(s));
    EXPECT_NEAR(quietPeak, 0.5f, 0.001f);
}

TEST(AudioMixer, FullMixerStealsTheOldestOneShotButNeverALoop) {
    AudioMixer mixer(4);
    auto clip = Sine(1.0);
    const VoiceId loop = mixer.Play(clip, {.loop = true});
    const VoiceId oldest = mixer.Play(clip);
    const VoiceId middle = mixer.Play(clip);
    const VoiceId newest = mixer.Play(clip);
    const VoiceId extra = mixer.Play(clip);
    ASSERT_TRUE(extra.Valid());
    EXPECT_EQ(extra.slot, oldest.slot);
    EXPECT_FALSE(mixer.IsPlaying(oldest));
    for (VoiceId id : {loop, middle, newest, extra}) EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.ActiveVoiceCount(), 4);

    AudioMixer loops(2);
    loops.Play(clip, {.loop = true});
    loops.Play(clip, {.loop = true});
    LogCapture log;
    EXPECT_FALSE(loops.Play(clip).Valid());
    EXPECT_EQ(log.Count(LogLevel::Warning, "sine"), 1);
}

TEST(AudioMixer, BadRequestsWarnOnceAndFallBackSafely) {
    auto clip = Sine(1.0);
    struct Case {
        const char* label;
        VoiceParams params;
        bool plays;
        float expectedRms;
    };
    const float unity = 0.5f / std::sqrt(2.0f);
    const Case cases[] = {
        {"unknown group goes to Master", {.group = "Nope"}, true, unity},
        {"negative volume is silent", {.volume = -2.0f}, true, 0.0f},
        {"NaN volume is unity", {.volume = NAN}, true, unity},
        {"NaN pitch is unity", {.pitch = NAN}, true, unity},
        {"zero pitch is unity", {.pitch = 0.0f}, true, unity},
        {"pan beyond the right clamps", {.pan = 5.0f}, true, unity / std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AudioMixer mixer;
        LogCapture log;
        const VoiceId id = mixer.Play(clip, c.params);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(mixer.IsPlaying(id), c.plays);
        EXPECT_NEAR(MixFrames(mixer, 4800, 4800), c.expectedRms, 0.01f);
    }
    AudioMixer mixer;
    LogCapture log;
    EXPECT_FALSE(mixer.Play(nullptr).Valid());
    EXPECT_FALSE(mixer.Play(std::make_shared<AudioClip>("empty", 22050, 1, std::vector<float>{})).Valid());
    mixer.SetGroupVolume("Nope", 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    std::vector<float> out(8, 1.0f);
    mixer.Mix(out.data(), 4, 0);
    for (float s : out) EXPECT_EQ(s, 0.0f) << "a bad device rate mixes silence";
}

}  // namespace
}  // namespace engine
