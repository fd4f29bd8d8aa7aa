/*
 * Mixes a fixed pool of clip voices into an interleaved stereo float buffer. Play checks its
 * input, claims a slot and returns an id made of the slot index and a generation number; later
 * calls pass that id through Find, which rejects it once the slot has moved on. A voice goes from
 * Free to Playing, may switch to Paused and back, and becomes Ended when MixVoice or AdvanceVoice
 * runs off its clip. An ended slot keeps its clip until ReleaseFinished, StopAll or a new Play
 * takes it. The private helpers take no lock and rely on their caller holding the mutex.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

// Finite negatives become 0, while NaN and infinity become 1, so -0.5 turns silent and a broken
// value plays at normal level. There is no upper limit: 3.0 passes and amplifies.
float CheckedVolume(float volume, std::string_view what) {
    if (std::isfinite(volume) && volume >= 0.0f) return volume;
    const float fallback = std::isfinite(volume) ? 0.0f : 1.0f;
    Log::Warning("Audio " + std::string(what) + " volume " + std::to_string(volume) +
                 " is out of range; using " + std::to_string(fallback));
    return fallback;
}

// Zero, negative and non-finite rates fall back to 1; other values clamp to the limits, so 20
// gives 16 and 0.01 gives 0.0625. The result is above zero, so a voice never stands still or runs
// backwards.
float CheckedPitch(float pitch) {
    if (std::isfinite(pitch) && pitch >= AudioMixer::kMinPitch && pitch <= AudioMixer::kMaxPitch)
        return pitch;
    const float fallback = !std::isfinite(pitch) || pitch <= 0.0f
                               ? 1.0f
                               : std::clamp(pitch, AudioMixer::kMinPitch, AudioMixer::kMaxPitch);
    Log::Warning("Audio pitch " + std::to_string(pitch) + " is out of range; using " +
                 std::to_string(fallback));
    return fallback;
}

// Finite values clamp to the nearer side, so 1.5 becomes 1; NaN and infinity go to the centre.
// MixVoice needs this range, since a pan of 1.5 would make its left gain negative.
float CheckedPan(float pan) {
    if (std::isfinite(pan) && pan >= -1.0f && pan <= 1.0f) return pan;
    const float fallback = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    Log::Warning("Audio pan " + std::to_string(pan) + " is out of range; using " +
                 std::to_string(fallback));
    return fallback;
}

// Transparent below the knee, then bends smoothly towards full scale so a pile of loud voices
// saturates instead of wrapping or hard clipping.
float SoftClip(float x) {
    constexpr float knee = 0.75f;
    const float magnitude = std::fabs(x);
    if (magnitude <= knee) return x;
    // The slope is 1 at the knee, so the curve joins the straight part without a corner, and the
    // result never exceeds 1. An input of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94.
    const float bent = knee + (1.0f - knee) * std::tanh((magnitude - knee) / (1.0f - knee));
    return x < 0.0f ? -bent : bent;
}

}  // namespace

AudioMixer::AudioMixer(int voiceCapacity) {
    // At least one voice exists even for a zero or negative capacity. The vector is never resized
    // later, so slot numbers stay valid and its size can be read without the lock.
    voices.resize(static_cast<std::size_t>(std::max(1, voiceCapacity)));
    groups.reserve(kMaxGroups);
    // Master must stay at index 0: GroupGain reads it there and Play falls back to that index.
    groups.push_back({"Master"});
    groups.push_back({"Music"});
    groups.push_back({"Effects"});
}

// ---- groups ---------------------------------------------------------------------------------

int AudioMixer::FindGroup(std::string_view name) const {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == name) return static_cast<int>(i);
    return -1;
}

AudioMixer::Group* AudioMixer::GroupFor(std::string_view name, std::string_view action) {
    const int index = FindGroup(name);
    if (index >= 0) return &groups[static_cast<std::size_t>(index)];
    Log::Warning("Audio mixer has no group '" + std::string(name) + "' to " + std::string(action));
    return nullptr;
}

bool AudioMixer::AddGroup(std::string_view name) {
    std::lock_guard lock(mutex);
    if (name.empty() || FindGroup(name) >= 0) {
        Log::Warning("Audio mixer group '" + std::string(name) + "' is empty or already exists");
        return false;
    }
    // The cap keeps push_back within the storage reserved by the constructor.
    if (groups.size() >= kMaxGroups) {
        Log::Warning("Audio mixer cannot add group '" + std::string(name) + "': all " +
                     std::to_string(kMaxGroups) + " groups are in use");
        return false;
    }
    groups.push_back({std::string(name)});
    return true;
}

bool AudioMixer::HasGroup(std::string_view name) const {
    std::lock_guard lock(mutex);
    return FindGroup(name) >= 0;
}

void AudioMixer::SetGroupVolume(std::string_view name, float volume) {
    volume = CheckedVolume(volume, "group");
    std::lock_guard lock(mutex);
    if (Group* group = GroupFor(name, "set the volume of")) group->volume = volume;
}

void AudioMixer::SetGroupMute(std::string_view name, bool muted) {
    std::lock_guard lock(mutex);
    if (Group* group = GroupFor(name, "mute")) group->muted = muted;
}

float AudioMixer::GroupVolume(std::string_view name) const {
    std::lock_guard lock(mutex);
    const int index = FindGroup(name);
    return index >= 0 ? groups[static_cast<std::size_t>(index)].volume : 0.0f;
}

bool AudioMixer::IsGroupMuted(std::string_view name) const {
    std::lock_guard lock(mutex);
    const int index = FindGroup(name);
    return index >= 0 && groups[static_cast<std::size_t>(index)].muted;
}

// Multiplies the group's gain by Master's: Master at 0.5 and Music at 0.4 give 0.2. Muting counts
// as 0 here and leaves the stored volume alone, so unmuting brings the old level back.
float AudioMixer::GroupGain(int group) const {
    const Group& master = groups[0];
    float gain = master.muted ? 0.0f : master.volume;
    if (group > 0) {
        const Group& own = groups[static_cast<std::size_t>(group)];
        gain *= own.muted ? 0.0f : own.volume;
    }
    return gain;
}

// ---- voices ---------------------------------------------------------------------------------

AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    if (!id.Valid() || id.slot >= voices.size()) return nullptr;
    Voice& voice = voices[id.slot];
    // Play changes the generation on each reuse, so an id from the slot's earlier sound fails
    // here.
    if (voice.generation != id.generation) return nullptr;
    // A voice that reached its end counts as stale even before its slot is freed, so Pause or
    // Unpause cannot bring it back to life.
    if (voice.state != VoiceState::Playing && voice.state != VoiceState::Paused) return nullptr;
    return &voice;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
    return const_cast<AudioMixer*>(this)->Find(id);
}

VoiceId AudioMixer::Play(std::shared_ptr<AudioClip> clip, const VoiceParams& params) {
    if (!clip) {
        Log::Warning("Audio mixer was asked to play a missing clip");
        return {};
    }
    // AdvanceVoice and MixVoice wrap positions with fmod by the frame count, so a voice must never
    // hold an empty clip.
    if (clip->FrameCount() == 0) {
        Log::Warning("Audio clip '" + clip->Name() + "' holds no sound; not played");
        return {};
    }
    const float volume = CheckedVolume(params.volume, "voice");
    const float pitch = CheckedPitch(params.pitch);
    const float pan = CheckedPan(params.pan);

    // Warnings and the release of a replaced clip wait until the lock is gone, so the audio
    // thread never waits on a log write or a free.
    std::string warning;
    std::shared_ptr<AudioClip> released;
    VoiceId id;
    {
        std::lock_guard lock(mutex);
        int group = FindGroup(params.group);
        if (group < 0) {
            warning = "Audio clip '" + clip->Name() + "' asks for unknown mixer group '" +
                      params.group + "'; playing it through Master";
            group = 0;
        }
        Voice* slot = nullptr;
        for (Voice& voice : voices)
            if (voice.state == VoiceState::Free || voice.state == VoiceState::Ended) {
                slot = &voice;
                break;
            }
        // Only one-shots can be taken over, playing or paused, and the lowest start number goes
        // first: with one-shots numbered 9, 7 and 12, number 7 is cut.
        if (!slot) {
            for (Voice& voice : voices)
                if (!voice.loop && (!slot || voice.started < slot->started)) slot = &voice;
        }
        if (slot) {
            // Moved out before the reset below, which would otherwise drop the old clip while the
            // mutex is held.
            released = std::move(slot->clip);
            // Read before the reset clears it. When the 32-bit counter wraps to 0 it skips to 1,
            // since 0 marks an invalid id.
            const std::uint32_t generation = slot->generation + 1 == 0 ? 1 : slot->generation + 1;
            Voice& voice = *slot;
            voice = Voice{};
            voice.samples = clip->Samples().data();
            voice.frames = clip->FrameCount();
            voice.channels = clip->Channels();
            voice.clipRate = clip->SampleRate();
            voice.clip = clip;
            voice.volume = volume;
            voice.pitch = pitch;
            voice.pan = pan;
            voice.group = group;
            voice.loop = params.loop;
            voice.state = VoiceState::Playing;
            voice.generation = generation;
            voice.started = ++playCount;
            id = {static_cast<std::uint32_t>(slot - voices.data()), generation};
        }
    }
    if (!warning.empty()) Log::Warning(warning);
    if (!id.Valid())
        Log::Warning("Audio clip '" + clip->Name() + "' not played: all " +
                     std::to_string(voices.size()) + " voices are busy looping");
    return id;
}

void AudioMixer::Stop(VoiceId id) {
    // Declared before the lock, so it is destroyed after it and the clip is let go with the mutex
    // already released.
    std::shared_ptr<AudioClip> released;
    std::lock_guard lock(mutex);
    if (Voice* voice = Find(id)) {
        released = std::move(voice->clip);
        voice->samples = nullptr;
        voice->state = VoiceState::Free;
    }
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex);
    for (Voice& voice : voices) {
        voice.clip.reset();
        voice.samples = nullptr;
        voice.state = VoiceState::Free;
    }
}

void AudioMixer::Pause(VoiceId id) {
    std::lock_guard lock(mutex);
    if (Voice* voice = Find(id)) voice->state = VoiceState::Paused;
}

void AudioMixer::Unpause(VoiceId id) {
    std::lock_guard lock(mutex);
    if (Voice* voice = Find(id)) voice->state = VoiceState::Playing;
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
    volume = CheckedVolume(volume, "voice");
    std::lock_guard lock(mutex);
    if (Voice* voice = Find(id)) voice->volume = volume;
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
    pitch = CheckedPitch(pitch);
    std::lock_guard lock(mutex);
    if (Voice* voice = Find(id)) voice->pitch = pitch;
}

void AudioMixer::SetPan(VoiceId id, float pan) {
    pan = CheckedPan(pan);
    std::lock_guard lock(mutex);
    if (Voice* voice = Find(id)) voice->pan = pan;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(id);
    return voice && voice->state == VoiceState::Playing;
}

bool AudioMixer::IsPaused(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(id);
    return voice && voice->state == VoiceState::Paused;
}

double AudioMixer::Position(VoiceId id) const {
    std::lock_guard lock(mutex);
    const Voice* voice = Find(id);
    // Measured in clip time, not elapsed time: after one second at pitch 2, a voice started from 0
    // reports 2.
    return voice ? voice->position / voice->clipRate : 0.0;
}

int AudioMixer::ActiveVoiceCount() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) {
        return v.state == VoiceState::Playing || v.state == VoiceState::Paused;
    }));
}

void AudioMixer::ReleaseFinished() {
    std::lock_guard lock(mutex);
    for (Voice& voice : voices)
        if (voice.state == VoiceState::Ended) {
            voice.clip.reset();
            voice.samples = nullptr;
            voice.state = VoiceState::Free;
        }
}

// ---- the clock ------------------------------------------------------------------------------

bool AudioMixer::AdvanceVoice(Voice& voice, double frames) {
    voice.position += frames;
    if (voice.position < static_cast<double>(voice.frames)) return true;
    if (voice.loop) {
        // fmod also covers steps longer than the clip: in a 1000-frame loop, position 950 plus
        // 2100 gives 3050 and lands on 50.
        voice.position = std::fmod(voice.position, static_cast<double>(voice.frames));
        return true;
    }
    voice.state = VoiceState::Ended;
    return false;
}

void AudioMixer::Advance(double seconds) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    std::lock_guard lock(mutex);
    for (Voice& voice : voices)
        if (voice.state == VoiceState::Playing)
            AdvanceVoice(voice, seconds * voice.pitch * voice.clipRate);
}

void AudioMixer::MixVoice(Voice& voice, float* out, int frames, int deviceRate) {
    const float gain = voice.volume * GroupGain(voice.group);
    // Pan only turns down the opposite side: 0.5 gives left 0.5 and right 1, and the centre leaves
    // both at full gain.
    const float left = gain * (voice.pan > 0.0f ? 1.0f - voice.pan : 1.0f);
    const float right = gain * (voice.pan < 0.0f ? 1.0f + voice.pan : 1.0f);
    // The first block starts at its target gain; ramping up from 0 would soften the start of the
    // sound.
    if (!voice.gainPrimed) {
        voice.leftGain = left;
        voice.rightGain = right;
        voice.gainPrimed = true;
    }
    // Gain changes glide across the block instead of stepping, which would click.
    const float leftStep = (left - voice.leftGain) / static_cast<float>(frames);
    const float rightStep = (right - voice.rightGain) / static_cast<float>(frames);
    float leftGain = voice.leftGain;
    float rightGain = voice.rightGain;

    // Clip frames per output frame: a 22050 Hz clip at pitch 2 on a 44100 Hz device steps by
    // exactly 1.
    const double step = static_cast<double>(voice.pitch) * voice.clipRate / deviceRate;
    const double length = static_cast<double>(voice.frames);
    const float* samples = voice.samples;
    const int channels = voice.channels;
    // Positions come from the block start plus a multiple of the step, not from summing steps,
    // so Mix and Advance land on the same frame.
    double base = voice.position;
    int since = 0;
    for (int i = 0; i < frames; ++i) {
        const double position = base + step * since;
        const auto index = static_cast<std::int64_t>(position);
        // Linear interpolation: position 10.25 mixes three quarters of frame 10 with one quarter
        // of frame 11.
        const float frac = static_cast<float>(position - static_cast<double>(index));
        std::int64_t next = index + 1;
        // On the last frame a loop blends into frame 0, while a one-shot repeats its last frame
        // rather than reading past the samples.
        if (next >= voice.frames) next = voice.loop ? 0 : index;
        const float* a = samples + index * channels;
        const float* b = samples + next * channels;
        const float l = a[0] + (b[0] - a[0]) * frac;
        const float r = channels == 2 ? a[1] + (b[1] - a[1]) * frac : l;
        leftGain += leftStep;
        rightGain += rightStep;
        out[2 * i] += l * leftGain;
        out[2 * i + 1] += r * rightGain;

        ++since;
        double following = base + step * since;
        // Tested before the next read, so index stays inside the clip on every pass.
        if (following >= length) {
            if (!voice.loop) {
                voice.position = following;
                voice.state = VoiceState::Ended;
                return;
            }
            base = std::fmod(following, length);
            since = 0;
        }
    }
    voice.position = base + step * since;
    // Storing the exact targets rather than the ramped values keeps rounding from building up
    // across blocks.
    voice.leftGain = left;
    voice.rightGain = right;
}

void AudioMixer::Mix(float* stereoOut, int frames, int deviceRate) {
    if (!stereoOut || frames <= 0) return;
    // Cleared before the rate check, so a bad device rate yields silence instead of old buffer
    // contents.
    std::fill(stereoOut, stereoOut + 2 * static_cast<std::size_t>(frames), 0.0f);
    if (deviceRate <= 0) return;
    std::lock_guard lock(mutex);
    for (Voice& voice : voices)
        if (voice.state == VoiceState::Playing) MixVoice(voice, stereoOut, frames, deviceRate);
    // Clipping acts on the finished sum: a lone 0.5 passes unchanged, while two voices adding to
    // 1.0 come out near 0.94.
    for (int i = 0; i < 2 * frames; ++i) stereoOut[i] = SoftClip(stereoOut[i]);
}

}  // namespace engine
