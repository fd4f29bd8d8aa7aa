/*
 * Provides two outputs for the mixer held by the base class. With SDL, the library's audio thread
 * pulls samples through Callback, while Update on the main thread only releases finished sounds.
 * The silent device has no callback, so its Update also moves the mixer forward by game time.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

class SdlAudioDevice final : public AudioDevice {
public:
    // On failure it returns with whatever was already set up; the destructor undoes exactly that
    // much, going by subsystemUp and device.
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("No audio: SDL audio cannot start (") + SDL_GetError() +
                         "); playing silently");
            return false;
        }
        subsystemUp = true;
        SDL_AudioSpec want{};
        want.freq = 48000;
        // Native-endian 32-bit floats, matching the cast of the stream in Callback.
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;  // about 21 ms: short enough for UI clicks, long enough not to starve
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Rate and buffer size may differ from the request; format and channels are converted
        // by SDL so the mixer always writes float stereo.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                         SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device == 0) {
            Log::Warning(std::string("No audio: the output device cannot be opened (") +
                         SDL_GetError() + "); playing silently");
            return false;
        }
        rate = have.freq;
        Log::Info("Audio output opened: " + std::to_string(have.freq) + " Hz, " +
                  std::to_string(have.samples) + " frames per buffer");
        // SDL opens a device paused, so rate already holds the real output rate when Callback
        // first reads it.
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    // Closing the device waits for a running callback to end. The mixer is a base class member, so
    // it is destroyed only after this body.
    ~SdlAudioDevice() override {
        // The callback must be gone before the mixer it writes from.
        if (device != 0) SDL_CloseAudioDevice(device);
        if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Update(double) override { mixer.ReleaseFinished(); }
    bool IsSilent() const override { return false; }
    int SampleRate() const override { return rate; }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        // A stereo float frame takes 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        self->mixer.Mix(reinterpret_cast<float*>(stream), frames, self->rate);
    }

    SDL_AudioDeviceID device = 0;
    bool subsystemUp = false;
    int rate = 48000;
};

class SilentAudioDevice final : public AudioDevice {
public:
    void Update(double gameDeltaSeconds) override {
        // A paused game (zero) or a negative, NaN or infinite step leaves the mixer's clock where
        // it is; finished sounds are still released.
        if (std::isfinite(gameDeltaSeconds) && gameDeltaSeconds > 0.0)
            mixer.Advance(gameDeltaSeconds);
        mixer.ReleaseFinished();
    }
    bool IsSilent() const override { return true; }
    int SampleRate() const override { return 48000; }
};

}  // namespace

std::unique_ptr<AudioDevice> MakeSdlAudioDevice() {
    auto device = std::make_unique<SdlAudioDevice>();
    // Returning here destroys the half-opened device, which shuts the SDL audio subsystem down
    // again if it had started.
    if (!device->Open()) return nullptr;
    return device;
}

std::unique_ptr<AudioDevice> MakeSilentAudioDevice() { return std::make_unique<SilentAudioDevice>(); }

}  // namespace engine
