#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// Names a playing sound. Ids of sounds that ended, were stopped or had their slot taken by a
// newer sound are stale: every call accepts them and does nothing.
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 never names a voice

    bool Valid() const { return generation != 0; }
    friend bool operator==(const VoiceId&, const VoiceId&) = default;
};

struct VoiceParams {
    std::string group = "Master";
    float volume = 1.0f;
    float pitch = 1.0f;  // playback rate; 2 is an octave up and half as long
    bool loop = false;
    // Stereo placement from -1 (left) to 1 (right). Sounds are not positioned in the world.
    float pan = 0.0f;
};

// Software mixer: a fixed set of voices playing clips through named groups. Every group other
// than "Master" feeds "Master". Mix runs on the audio thread; everything else on the main
// thread. State is shared under one mutex and Mix never allocates or frees.
class AudioMixer {
public:
    static constexpr int kDefaultVoiceCapacity = 64;
    static constexpr int kMaxGroups = 16;
    static constexpr float kMinPitch = 1.0f / 16.0f;
    static constexpr float kMaxPitch = 16.0f;

    explicit AudioMixer(int voiceCapacity = kDefaultVoiceCapacity);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Groups. "Master", "Music" and "Effects" always exist.
    bool AddGroup(std::string_view name);
    bool HasGroup(std::string_view name) const;
    void SetGroupVolume(std::string_view name, float volume);
    void SetGroupMute(std::string_view name, bool muted);
    float GroupVolume(std::string_view name) const;
    bool IsGroupMuted(std::string_view name) const;

    // Starts a voice. When every voice is busy the oldest one-shot gives up its slot; when all
    // of them loop, nothing plays and the id is invalid.
    VoiceId Play(std::shared_ptr<AudioClip> clip, const VoiceParams& params = {});
    void Stop(VoiceId id);
    void StopAll();
    void Pause(VoiceId id);
    void Unpause(VoiceId id);
    void SetVolume(VoiceId id, float volume);
    void SetPitch(VoiceId id, float pitch);
    void SetPan(VoiceId id, float pan);
    bool IsPlaying(VoiceId id) const;  // false while paused and once a one-shot has ended
    bool IsPaused(VoiceId id) const;
    double Position(VoiceId id) const;  // seconds into the clip; 0 for stale ids
    int ActiveVoiceCount() const;       // playing or paused
    int VoiceCapacity() const { return static_cast<int>(voices.size()); }

    // Audio thread: writes `frames` interleaved stereo frames at deviceRate.
    void Mix(float* stereoOut, int frames, int deviceRate);
    // Moves every voice on by `seconds` without making sound, on exactly Mix's clock.
    void Advance(double seconds);
    // Main thread: lets go of the clips of voices that have ended, so their memory is never
    // freed on the audio thread.
    void ReleaseFinished();

private:
    enum class VoiceState : std::uint8_t { Free, Playing, Paused, Ended };

    struct Voice {
        std::shared_ptr<AudioClip> clip;
        const float* samples = nullptr;
        std::int64_t frames = 0;
        int channels = 1;
        int clipRate = 1;
        double position = 0.0;  // in clip frames
        float volume = 1.0f;
        float pitch = 1.0f;
        float pan = 0.0f;
        float leftGain = 0.0f;  // last gains applied, ramped towards the target per block
        float rightGain = 0.0f;
        bool gainPrimed = false;
        int group = 0;
        bool loop = false;
        VoiceState state = VoiceState::Free;
        std::uint32_t generation = 0;
        std::uint64_t started = 0;  // play order, for stealing the oldest
    };

    struct Group {
        std::string name;
        float volume = 1.0f;
        bool muted = false;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    int FindGroup(std::string_view name) const;
    Group* GroupFor(std::string_view name, std::string_view action);
    float GroupGain(int group) const;
    static bool AdvanceVoice(Voice& voice, double frames);  // false once a one-shot ends
    void MixVoice(Voice& voice, float* out, int frames, int deviceRate);

    mutable std::mutex mutex;
    std::vector<Voice> voices;
    std::vector<Group> groups;  // reserved to kMaxGroups so Mix never sees it move
    std::uint64_t playCount = 0;
};

}  // namespace engine
