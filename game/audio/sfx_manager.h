#pragma once
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/audio/sfx_clip.h"

namespace game {

using SFXChangedEvent = engine::Event<bool>;

// Plays the game's short sounds on a small set of sources handed out in turn, so sounds overlap
// without any component owning a source: with n sources the (n+1)-th sound started within one
// sound's length cuts the oldest. The first manager stays; a later one removes its own object.
class SFXManager : public engine::Component {
public:
    using SFXClip = game::SFXClip;
    static void Describe(engine::TypeBuilder<SFXManager>& type);

    static inline engine::Ref<SFXManager> Instance;

    std::vector<engine::Ref<engine::AudioSource>> Sources;  // designer-set
    bool keepAcrossLevels = false;                          // designer-set
    SFXChangedEvent OnSFXStateChanged;                      // the new muted state
    int curAS = 0;  // source of the next play
    bool muted = false;

    // The normal way to play a sound. Nothing for no clip, an empty clip list or while muted.
    void PlayClip(const SFXClip* sfxClip);
    // Plays one clip at a volume, leaving pitch and group as the source's last play set them.
    void PlayClip(const engine::AudioClipRef& clip, float volume);
    // Stores the switch ("SFX_STATE": 1 sounds on, 0 muted) and mutes or unmutes every source.
    void SetMute(bool value);
    void ToggleSFX();
    bool IsMuted() const { return muted; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    // The first live source from curAS on, or null when there is none (one warning per manager
    // for any missing source).
    engine::AudioSource* NextSource();
    void Advance();

    bool warnedNoSource = false;
};

}  // namespace game
