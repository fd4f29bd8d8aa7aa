/*
 * Plays the worm's walking clip through the sound manager when called by name; with no manager or
 * no clip the step is silent.
 */
#include "game/cinematics/intro_worm.h"

#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_clip.h"
#include "game/audio/sfx_manager.h"

namespace game {

void WormFaceExpressions::Describe(engine::TypeBuilder<WormFaceExpressions>& type) {
    type.Field("wormWalkSFX", &WormFaceExpressions::wormWalkSFX)
        .Method("PlayWormWalkSFX", &WormFaceExpressions::PlayWormWalkSFX);
}

void WormFaceExpressions::PlayWormWalkSFX() {
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && wormWalkSFX)
        sfx->PlayClip(wormWalkSFX);
}

}  // namespace game
