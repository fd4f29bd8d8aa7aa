#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace engine {

// Plays clips through the world's AudioSystem. Volume and mute follow the fields while a sound
// plays; clip, pitch, loop and output are taken at each Play. Disabling, deactivating or
// destroying the object stops every sound of the source.
class AudioSource : public Component {
public:
    static void Describe(TypeBuilder<AudioSource>& type);

    AudioClipRef clip;           // designer-set: path under the assets folder
    float volume = 1.0f;         // designer-set
    float pitch = 1.0f;          // designer-set; playback rate, applied per play
    bool loop = false;           // designer-set
    bool mute = false;           // designer-set; a muted source keeps playing silently
    bool playOnEnable = false;   // designer-set
    std::string output;          // designer-set mixer group; empty plays straight into Master

    // Starts `clip` from its beginning, cutting the sound Play started before. Ignored (with a
    // warning) while the source is disabled or inactive.
    void Play();
    // Plays another clip over whatever plays, at volume × volumeScale, once; Stop ends it too.
    void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;  // false while paused
    bool IsPaused() const;
    // Seconds into the clip of the sound Play started; 0 when there is none.
    double Time() const;

    // Field setters that reach a playing sound at once rather than at the end of the frame.
    void SetVolume(float value);
    void SetMute(bool value);

protected:
    void OnEnable() override;
    void OnLateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Shot {
        VoiceId id;
        float scale = 1.0f;
    };
    // The mixer this source's voice ids belong to, or null when that system has gone.
    AudioMixer* LiveMixer() const;
    // The mixer to start a sound on; forgets ids of a system that has gone.
    AudioMixer* MixerToPlay(const char* action);
    VoiceParams Params(float gain) const;
    float Gain() const { return mute ? 0.0f : volume; }
    void ApplyGain();

    VoiceId voice;
    std::vector<Shot> shots;
    std::uint32_t systemSerial = 0;
    float appliedGain = 1.0f;
};

}  // namespace engine
