/*
 * Drives one main voice plus a list of one-shot voices in the mixer of the running AudioSystem.
 * Play and PlayOneShot get the mixer through MixerToPlay, which can adopt a newly installed
 * system; the other calls use LiveMixer and touch no voices once their system has gone. Volume and
 * mute reach sounding voices through ApplyGain, called by the setters and at each late update. The
 * stored ids belong to the system whose serial was recorded last.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void AudioSource::Describe(TypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Field("output", &AudioSource::output)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("SetVolume", &AudioSource::SetVolume)
        .Method("SetMute", &AudioSource::SetMute);
}

AudioMixer* AudioSource::LiveMixer() const {
    AudioSystem* system = AudioSystem::Instance();
    // Serials start at 1 and systemSerial at 0, so a source that has never started a sound gets
    // null here.
    if (!system || system->Serial() != systemSerial) return nullptr;
    return &system->Mixer();
}

AudioMixer* AudioSource::MixerToPlay(const char* action) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on " + sceneObject.Path() + " is disabled or inactive; " +
                     action + " ignored");
        return nullptr;
    }
    AudioSystem* system = AudioSystem::Require();
    if (!system) return nullptr;
    if (system->Serial() != systemSerial) {
        // Ids from a system that has gone could name voices of the new one.
        voice = {};
        shots.clear();
        systemSerial = system->Serial();
    }
    return &system->Mixer();
}

// Leaves loop at false, which one-shots rely on; Play sets it afterwards.
VoiceParams AudioSource::Params(float gain) const {
    VoiceParams params;
    params.group = output.empty() ? "Master" : output;
    params.volume = gain;
    params.pitch = pitch;
    return params;
}

void AudioSource::Play() {
    AudioMixer* mixer = MixerToPlay("Play");
    if (!mixer) return;
    // Cutting the old sound first frees its slot, so a restart fits even when every other voice is
    // looping.
    mixer->Stop(voice);
    voice = {};
    // Play takes the whole source out of a pause.
    for (const Shot& shot : shots) mixer->Unpause(shot.id);
    appliedGain = Gain();
    // An empty clip still cuts the old sound, and paused one-shots have resumed by now.
    if (!clip) return;
    VoiceParams params = Params(appliedGain);
    params.loop = loop;
    voice = mixer->Play(clip.Get(), params);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
    AudioMixer* mixer = MixerToPlay("PlayOneShot");
    if (!mixer) return;
    if (!oneShot) {
        Log::Warning("AudioSource on " + sceneObject.Path() + " was given no clip to play once");
        return;
    }
    // Paused shots must stay listed so UnPause can reach them; ended ones go, or the list would
    // grow with each shot.
    std::erase_if(shots, [mixer](const Shot& s) {
        return !mixer->IsPlaying(s.id) && !mixer->IsPaused(s.id);
    });
    if (!std::isfinite(volumeScale) || volumeScale < 0.0f) {
        Log::Warning("AudioSource on " + sceneObject.Path() + ": one-shot volume " +
                     std::to_string(volumeScale) + " is out of range; using 0");
        volumeScale = 0.0f;
    }
    appliedGain = Gain();
    const VoiceId id = mixer->Play(oneShot.Get(), Params(appliedGain * volumeScale));
    // The scale is kept so later volume changes keep the ratio: at scale 0.5, a source going from
    // 0.8 to 0.4 takes the shot from 0.4 to 0.2.
    if (id.Valid()) shots.push_back({id, volumeScale});
}

void AudioSource::Stop() {
    if (AudioMixer* mixer = LiveMixer()) {
        mixer->Stop(voice);
        for (const Shot& shot : shots) mixer->Stop(shot.id);
    }
    // Cleared even without a mixer, since the ids mean nothing once their system has gone.
    voice = {};
    shots.clear();
}

void AudioSource::Pause() {
    AudioMixer* mixer = LiveMixer();
    if (!mixer) return;
    mixer->Pause(voice);
    for (const Shot& shot : shots) mixer->Pause(shot.id);
}

void AudioSource::UnPause() {
    AudioMixer* mixer = LiveMixer();
    if (!mixer) return;
    mixer->Unpause(voice);
    for (const Shot& shot : shots) mixer->Unpause(shot.id);
}

// Can be true together with IsPaused, when PlayOneShot follows Pause.
bool AudioSource::IsPlaying() const {
    AudioMixer* mixer = LiveMixer();
    if (!mixer) return false;
    if (mixer->IsPlaying(voice)) return true;
    for (const Shot& shot : shots)
        if (mixer->IsPlaying(shot.id)) return true;
    return false;
}

bool AudioSource::IsPaused() const {
    AudioMixer* mixer = LiveMixer();
    if (!mixer) return false;
    if (mixer->IsPaused(voice)) return true;
    for (const Shot& shot : shots)
        if (mixer->IsPaused(shot.id)) return true;
    return false;
}

double AudioSource::Time() const {
    AudioMixer* mixer = LiveMixer();
    return mixer ? mixer->Position(voice) : 0.0;
}

void AudioSource::SetVolume(float value) {
    volume = value;
    ApplyGain();
}

void AudioSource::SetMute(bool value) {
    mute = value;
    ApplyGain();
}

void AudioSource::ApplyGain() {
    const float gain = Gain();
    // Runs at each late update, so an unchanged gain returns before touching the mixer and its
    // lock.
    if (gain == appliedGain) return;
    appliedGain = gain;
    AudioMixer* mixer = LiveMixer();
    if (!mixer) return;
    mixer->SetVolume(voice, gain);
    for (const Shot& shot : shots) mixer->SetVolume(shot.id, gain * shot.scale);
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

// Catches fields written directly (by code or a designer binding) during the frame.
void AudioSource::OnLateUpdate() { ApplyGain(); }

// Stops rather than pauses, so enabling again never resumes; with playOnEnable the clip starts
// over.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
