#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

// Plays one looping track per level on its music source, cross-fading at each level start,
// behind an on/off switch stored as "MUSIC_STATE" (1 on, 0 off; written only when toggled).
class MusicManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<MusicManager>& type);

    engine::Ref<engine::AudioSource> musicSource;      // designer-set, looping
    std::vector<engine::AudioClipRef> levelMusicList;  // designer-set: tracks by level
    float audioLerpDuration = 2.0f;  // designer-set, s: half fades out, half fades in
    bool isOn = true;
    float musicDefaultVolume = 1.0f;  // the source's authored volume, taken at start

    void ToggleMusic();
    // The level manager's OnLevelStart handler: level L plays track (L - 1) mod n, so level 1
    // plays the first track and level 0 the last. Heard from start until disabled.
    void OnLevelStart(int level);

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    engine::Routine CrossFading(engine::AudioClipRef track);
    // Switches the source to the track and plays it, unless the music was switched off
    // meanwhile: then the source only holds the track for when it is switched on.
    void StartTrack(engine::AudioSource& source, const engine::AudioClipRef& track);
    engine::AudioSource* Source(const char* action);

    bool listening = false;
};

}  // namespace game
