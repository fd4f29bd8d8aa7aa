/*
 * Turns level starts into track changes on a single audio source. OnStart reads the source's
 * volume and the stored switch, then subscribes to the level manager; each level start then picks
 * a track and runs a CrossFading routine. That routine shares isOn and musicDefaultVolume with the
 * rest of the class, so a toggle during a fade affects what it does at the track change.
 */
#include "game/audio/music_manager.h"

#include "game/flow/level_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"

namespace game {

namespace {
// How far a fade that began at `start` has come, from 0; 1 or more once it is over.
float Fraction(double start, float duration) {
    // A duration of zero or less counts as over, so such a fade is skipped and nothing is divided
    // by zero.
    return duration > 0.0f ? static_cast<float>(engine::Time::Now() - start) / duration : 1.0f;
}
}  // namespace

void MusicManager::Describe(engine::TypeBuilder<MusicManager>& type) {
    type.Field("musicSource", &MusicManager::musicSource)
        .Field("levelMusicList", &MusicManager::levelMusicList)
        .Field("audioLerpDuration", &MusicManager::audioLerpDuration)
        .Method("ToggleMusic", &MusicManager::ToggleMusic)
        .Method("OnLevelStart", &MusicManager::OnLevelStart);
}

// The action completes the warning's sentence, which names what could not be done; callers must
// still handle the null result.
engine::AudioSource* MusicManager::Source(const char* action) {
    engine::AudioSource* source = musicSource.Get();
    if (!source)
        engine::Log::Warning("MusicManager on " + sceneObject.Path() + " has no music source to " +
                             action);
    return source;
}

void MusicManager::OnStart() {
    // Has to come before any fade: StartTrack sets the volume to 0, and a value read after that
    // would become the level that later fades rise to.
    if (engine::AudioSource* source = Source("take its volume from"))
        musicDefaultVolume = source->volume;
    // With nothing stored the music is on; a stored value other than 1 means off.
    isOn = engine::Store::GetInt(SaveKeys::MusicState, 1) == 1;
    listening = true;
    if (LevelManager* levels = LevelManager::Instance.Get())
        levels->OnLevelStart.AddListener(this, &MusicManager::OnLevelStart);
}

void MusicManager::OnDisable() {
    listening = false;
    if (LevelManager* levels = LevelManager::Instance.Get())
        levels->OnLevelStart.RemoveListener(this, &MusicManager::OnLevelStart);
}

void MusicManager::OnLevelStart(int level) {
    // OnLevelStart is also a registered method, so a call can arrive without the subscription; the
    // flag turns those away as well.
    if (!listening) return;
    if (levelMusicList.empty()) {
        engine::Log::Warning("MusicManager on " + sceneObject.Path() +
                             " has no level music; level " + std::to_string(level) +
                             " plays none");
        return;
    }
    if (level < 0)
        engine::Log::Warning("MusicManager was told of level " + std::to_string(level) +
                             "; choosing its track as for any other number");
    const int n = static_cast<int>(levelMusicList.size());
    // The remainder of a negative number is negative in C++, hence the added n. With 3 tracks,
    // level 4 gives 3 % 3 = 0, and level 0 gives (-1 + 3) % 3 = 2.
    const int index = ((level - 1) % n + n) % n;
    if (!isOn) return;
    if (!Source("play level music on")) return;
    StartRoutine(CrossFading(levelMusicList[static_cast<size_t>(index)]));
}

void MusicManager::StartTrack(engine::AudioSource& source, const engine::AudioClipRef& track) {
    // Silenced before playing, so the new track does not sound at the old volume before the
    // fade-in begins.
    source.SetVolume(0.0f);
    source.clip = track;
    if (isOn) source.Play();
}

// Runs to its end even when a newer fade starts: the last one to finish sets the volume.
engine::Routine MusicManager::CrossFading(engine::AudioClipRef track) {
    const float half = audioLerpDuration * 0.5f;
    engine::AudioSource* source = musicSource.Get();
    if (!source) co_return;
    // With nothing to fade out, the first half is skipped: at 2 s in all, the new track is at full
    // volume after 1 s.
    if (!source->IsPlaying()) {
        StartTrack(*source, track);
    } else {
        // Fades down from the volume at this moment, which may be below the default if another
        // fade was under way, so there is no jump up.
        const float startVolume = source->volume;
        const double start = engine::Time::Now();
        for (;;) {
            const float t = Fraction(start, half);
            if (t >= 1.0f) break;
            source->SetVolume(startVolume * (1.0f - t));
            co_await engine::NextFrame();
            // The source may be destroyed during the frame just waited for, so it is looked up
            // again before the next use.
            if (!(source = musicSource.Get())) co_return;
        }
        source->Stop();
        StartTrack(*source, track);
    }
    // This half runs even if the music was switched off meanwhile; the source then stands at full
    // volume for when it is switched on.
    const double start = engine::Time::Now();
    for (;;) {
        const float t = Fraction(start, half);
        if (t >= 1.0f) break;
        source->SetVolume(t * musicDefaultVolume);
        co_await engine::NextFrame();
        if (!(source = musicSource.Get())) co_return;
    }
    source->SetVolume(musicDefaultVolume);
}

void MusicManager::ToggleMusic() {
    isOn = !isOn;
    if (engine::AudioSource* source = Source("switch")) {
        // A source that still reports playing is resumed; one that does not, such as one given a
        // track while the music was off, is started.
        if (!isOn) source->Pause();
        else if (source->IsPlaying()) source->UnPause();
        else source->Play();
    }
    // Stored even when there is no source, so the choice holds for the next start.
    engine::Store::SetInt(SaveKeys::MusicState, isOn ? 1 : 0);
}

}  // namespace game
