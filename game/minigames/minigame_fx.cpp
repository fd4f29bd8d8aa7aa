/*
 * Null-tolerant wrappers that let the cannon code play sounds and effects and switch panels
 * without testing its optional references first.
 */
#include "game/minigames/minigame_fx.h"

#include "engine/render/particle_system.h"
#include "engine/ui/ui_element.h"
#include "game/audio/sfx_manager.h"

namespace game {

void PlaySound(const SFXClip* clip) {
    // Silent too while no SFXManager exists.
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && clip) sfx->PlayClip(clip);
}

void PlayEffect(const engine::Ref<engine::ParticleSystem>& effect) {
    if (engine::ParticleSystem* p = effect.Get()) p->Play();
}

void StopEffect(const engine::Ref<engine::ParticleSystem>& effect, bool clear) {
    if (engine::ParticleSystem* p = effect.Get())
        p->Stop(clear ? engine::ParticleStopBehavior::StopEmittingAndClear
                      : engine::ParticleStopBehavior::StopEmitting);
}

void SetPanelVisible(const engine::Ref<engine::UIElement>& panel, bool visible) {
    engine::UIElement* p = panel.Get();
    // Show and Hide run only on a real change, so callers may repeat a request freely.
    if (!p || p->IsVisible() == visible) return;
    if (visible) p->Show();
    else p->Hide();
}

}  // namespace game
