#pragma once
#include <memory>

#include "engine/audio/audio_mixer.h"

namespace engine {

// Where the mixer's output goes: the SDL audio device, or nowhere (headless runs), where the
// mixer is clocked by game time instead so sounds still last as long as their clips.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    AudioMixer& Mixer() { return mixer; }
    // Once per frame on the main thread.
    virtual void Update(double gameDeltaSeconds) = 0;
    virtual bool IsSilent() const = 0;
    // Output rate in Hz; the silent device reports the rate it pretends to run at.
    virtual int SampleRate() const = 0;

protected:
    AudioMixer mixer;
};

// Opens the default output (48 kHz stereo float asked for; SDL converts whatever the hardware
// takes). With no usable device: one warning line and nullptr, so the caller goes silent.
std::unique_ptr<AudioDevice> MakeSdlAudioDevice();
std::unique_ptr<AudioDevice> MakeSilentAudioDevice();

}  // namespace engine
