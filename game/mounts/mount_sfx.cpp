/*
 * Starts and stops one looping footstep source from the dinosaur's run events. OnEnable subscribes
 * to the controller and to the sound manager, and OnDisable takes the same listeners off again.
 * The muted flag, copied from the manager and updated by its event, decides whether a run event
 * may touch the source.
 */
#include "game/mounts/mount_sfx.h"

#include "engine/audio/audio_source.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/mounts/dino_controller.h"

namespace game {

void MountSFX::Describe(engine::TypeBuilder<MountSFX>& type) {
    type.Field("dinoController", &MountSFX::dinoController).Field("footStepsSource", &MountSFX::footStepsSource);
}

void MountSFX::OnEnable() {
    if (DinoController* dino = dinoController.Get()) {
        dino->OnRunBegin.AddListener(this, &MountSFX::OnRunBegin);
        dino->OnRunEnd.AddListener(this, &MountSFX::OnRunEnd);
    }
    if (SFXManager* sfx = SFXManager::Instance.Get()) {
        sfx->OnSFXStateChanged.AddListener(this, &MountSFX::OnSFXStateChanged);
        // Sounds switched off before this was enabled stay off: no change would tell it.
        muted = sfx->IsMuted();
    }
}

void MountSFX::OnDisable() {
    if (DinoController* dino = dinoController.Get()) {
        dino->OnRunBegin.RemoveListener(this, &MountSFX::OnRunBegin);
        dino->OnRunEnd.RemoveListener(this, &MountSFX::OnRunEnd);
    }
    if (SFXManager* sfx = SFXManager::Instance.Get())
        sfx->OnSFXStateChanged.RemoveListener(this, &MountSFX::OnSFXStateChanged);
    // With the listeners gone no OnRunEnd will arrive, so a loop still playing has to be stopped
    // here.
    if (engine::AudioSource* s = footStepsSource.Get(); s && s->IsPlaying()) s->Stop();
}

void MountSFX::OnRunBegin() {
    engine::AudioSource* s = footStepsSource.Get();
    // The IsPlaying test keeps a repeated begin event from restarting the sound.
    if (!muted && s && !s->IsPlaying()) s->Play();
}

void MountSFX::OnRunEnd() {
    engine::AudioSource* s = footStepsSource.Get();
    // While muted there is nothing to stop, as OnSFXStateChanged has already silenced the source.
    if (!muted && s && s->IsPlaying()) s->Stop();
}

void MountSFX::OnSFXStateChanged(bool isMuted) {
    muted = isMuted;
    engine::AudioSource* s = footStepsSource.Get();
    if (isMuted && s && s->IsPlaying()) s->Stop();
}

}  // namespace game
