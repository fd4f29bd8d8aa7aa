#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> Silence(double seconds, int rate = 22050) {
    return std::make_shared<AudioClip>(
        "hush", rate, 1, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.0f));
}

TEST(AudioDevice, SilentDeviceReportsPlayingForTheClipsLength) {
    auto device = MakeSilentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSilent());
    auto clip = Silence(0.5);
    const VoiceId shot = device->Mixer().Play(clip, {.group = "Effects"});
    const VoiceId slow = device->Mixer().Play(clip, {.pitch = 0.5f});
    const VoiceId loop = device->Mixer().Play(clip, {.group = "Music", .loop = true});
    int frames = 0;
    while (device->Mixer().IsPlaying(shot) && frames < 1000) {
        device->Update(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 30);  // 0.5 s of 60 Hz frames
    EXPECT_TRUE(device->Mixer().IsPlaying(slow));
    for (int i = 0; i < 31; ++i) device->Update(1.0 / 60.0);
    EXPECT_FALSE(device->Mixer().IsPlaying(slow));
    EXPECT_TRUE(device->Mixer().IsPlaying(loop));
    // Ended voices let go of their clip on the main thread; the loop still holds it.
    EXPECT_EQ(clip.use_count(), 2);
    device->Mixer().Stop(loop);
    device->Update(0.0);
    EXPECT_EQ(clip.use_count(), 1);
}

TEST(AudioDevice, SdlDeviceOnTheDummyDriverOpensOrDeclinesCleanly) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous)
                                                      : std::nullopt;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        LogCapture log;
        auto device = MakeSdlAudioDevice();
        if (!device) {
            EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        } else {
            EXPECT_FALSE(device->IsSilent());
            EXPECT_GT(device->SampleRate(), 0);
            // The callback drives the voice; it moves on without any Update.
            const VoiceId id = device->Mixer().Play(Silence(1.0), {.loop = true});
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (device->Mixer().Position(id) == 0.0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_GT(device->Mixer().Position(id), 0.0);
            device->Update(1.0 / 60.0);
        }
    }
    if (saved) setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine
