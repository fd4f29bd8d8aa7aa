#pragma once
#include "engine/core/object.h"

namespace engine {
class ParticleSystem;
class UIElement;
}  // namespace engine

namespace game {

class SFXClip;

// Small shared steps of the cannon games; each does nothing for a reference left empty.
void PlaySound(const SFXClip* clip);
void PlayEffect(const engine::Ref<engine::ParticleSystem>& effect);
void StopEffect(const engine::Ref<engine::ParticleSystem>& effect, bool clear);
// Shows or hides a panel, leaving one already in that state alone.
void SetPanelVisible(const engine::Ref<engine::UIElement>& panel, bool visible);

}  // namespace game
