/*
 * Hands each sound to the source whose turn it is, then passes the turn on. Both PlayClip forms
 * follow the same path: leave if there is nothing to play or the sounds are muted, find a live
 * source, set it up, play, advance. The mute switch goes through SetMute, which keeps the flag,
 * the stored setting, the sources and the listeners in agreement.
 */
#include "game/audio/sfx_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"

namespace game {

void SFXManager::Describe(engine::TypeBuilder<SFXManager>& type) {
    type.Field("Sources", &SFXManager::Sources)
        .Field("keepAcrossLevels", &SFXManager::keepAcrossLevels)
        .Event("OnSFXStateChanged", &SFXManager::OnSFXStateChanged)
        .Method("SetMute", &SFXManager::SetMute)
        .Method("ToggleSFX", &SFXManager::ToggleSFX);
}

void SFXManager::OnCreate() {
    // A second manager returns before it touches Instance or asks to be kept, so the first stays
    // the one that others reach.
    if (Instance && Instance.Get() != this) {
        GetWorld().Destroy(&sceneObject);
        return;
    }
    Instance = this;
    if (keepAcrossLevels) {
        transform.SetParent(nullptr, true);
        GetWorld().KeepAcrossLoads(sceneObject);
    }
}

void SFXManager::OnStart() {
    // With nothing stored the sounds are on. Going through SetMute also writes the setting back
    // and fires OnSFXStateChanged once at start, which gives listeners the initial state.
    SetMute(engine::Store::GetInt(SaveKeys::SFXState, 1) != 1);
}

void SFXManager::SetMute(bool value) {
    muted = value;
    engine::Store::SetInt(SaveKeys::SFXState, muted ? 0 : 1);
    for (const auto& source : Sources)
        if (engine::AudioSource* s = source.Get()) s->SetMute(muted);
    OnSFXStateChanged.Invoke(muted);
}

void SFXManager::ToggleSFX() { SetMute(!muted); }

engine::AudioSource* SFXManager::NextSource() {
    // curAS is public and the list can change, so an index out of range starts again at 0. With an
    // empty list the loop below does not run and the index is not used.
    if (curAS < 0 || curAS >= static_cast<int>(Sources.size())) curAS = 0;
    // A source that has gone gives its turn to the next one.
    for (size_t tries = 0; tries < Sources.size(); ++tries) {
        // Returns without advancing, so curAS still names the source handed out. With sources 0 to
        // 2 and number 1 gone, a turn at 1 returns source 2, and the caller's Advance then wraps
        // to 0.
        if (engine::AudioSource* source = Sources[static_cast<size_t>(curAS)].Get()) return source;
        if (!warnedNoSource)
            engine::Log::Warning("SFXManager on " + sceneObject.Path() + ": audio source " +
                                 std::to_string(curAS) + " is missing; its turns are skipped");
        warnedNoSource = true;
        Advance();
    }
    // Reached without an earlier warning only when the list is empty, since a missing source has
    // already set the flag.
    if (!warnedNoSource)
        engine::Log::Warning("SFXManager on " + sceneObject.Path() +
                             " has no audio sources; sounds are not played");
    warnedNoSource = true;
    return nullptr;
}

// The list must not be empty, or this divides by zero; callers advance only after reading an entry
// from it.
void SFXManager::Advance() { curAS = (curAS + 1) % static_cast<int>(Sources.size()); }

void SFXManager::PlayClip(const SFXClip* sfxClip) {
    // Sounds asked for while muted are dropped, not held back, and use up no turn.
    if (!sfxClip || sfxClip->clips.empty() || muted) return;
    engine::AudioSource* source = NextSource();
    if (!source) return;
    source->volume = engine::Random::Range(sfxClip->volume.x, sfxClip->volume.y);
    source->pitch = engine::Random::Range(sfxClip->pitch.x, sfxClip->pitch.y);
    source->output = sfxClip->audioMixer;
    const int pick = engine::Random::Range(0, static_cast<int>(sfxClip->clips.size()));
    source->clip = sfxClip->clips[static_cast<size_t>(pick)];
    source->Play();
    Advance();
}

void SFXManager::PlayClip(const engine::AudioClipRef& clip, float volume) {
    if (!clip || muted) return;
    engine::AudioSource* source = NextSource();
    if (!source) return;
    source->volume = volume;
    source->clip = clip;
    source->Play();
    Advance();
}

}  // namespace game
