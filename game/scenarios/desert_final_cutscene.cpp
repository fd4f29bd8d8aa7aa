/*
 * Raises the attack event, at once or after a designer-set wait, and plays the finale's sounds on
 * request. Attack chooses between the two; the delayed way runs through a routine into
 * DelayedAttack, which raises the same event. The sound methods stand apart from that path and can
 * be called by name through their registration.
 */
#include "game/scenarios/desert_final_cutscene.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_clip.h"
#include "game/audio/sfx_manager.h"

namespace game {

namespace {
// Without a sound manager the clip is skipped, so the cutscene runs on in silence.
void Playing(const SFXClip* clip) {
    if (SFXManager* sfx = SFXManager::Instance.Get()) sfx->PlayClip(clip);
}
}  // namespace

void DesertFinalCutscene::Describe(engine::TypeBuilder<DesertFinalCutscene>& type) {
    type.Field("delayBeforeAttacking", &DesertFinalCutscene::delayBeforeAttacking)
        .Event("onAttack", &DesertFinalCutscene::onAttack)
        .Field("rockHitStartSFX", &DesertFinalCutscene::rockHitStartSFX)
        .Field("rockHitEndSFX", &DesertFinalCutscene::rockHitEndSFX)
        .Field("trexHitSFX", &DesertFinalCutscene::trexHitSFX)
        .Method("Attack", &DesertFinalCutscene::Attack)
        .Method("DelayedAttack", &DesertFinalCutscene::DelayedAttack)
        .Method("PlayTrexHitSFX", &DesertFinalCutscene::PlayTrexHitSFX)
        .Method("PlayRockHitStartSFX", &DesertFinalCutscene::PlayRockHitStartSFX)
        .Method("PlayRockHitEndSFX", &DesertFinalCutscene::PlayRockHitEndSFX);
}

void DesertFinalCutscene::Attack() {
    // A delay of 0 or less, or an inactive object, skips the wait and raises the event before this
    // method returns.
    if (delayBeforeAttacking > 0 && sceneObject.ActiveInHierarchy()) {
        // One charge at a time: asking again restarts the wait rather than charging twice.
        StopRoutine(attacking);
        attacking = StartRoutine(Attacking());
        return;
    }
    onAttack.Invoke();
}

engine::Routine DesertFinalCutscene::Attacking() {
    co_await engine::Wait(delayBeforeAttacking);
    DelayedAttack();
}

void DesertFinalCutscene::DelayedAttack() { onAttack.Invoke(); }
void DesertFinalCutscene::PlayTrexHitSFX() { Playing(trexHitSFX); }
void DesertFinalCutscene::PlayRockHitStartSFX() { Playing(rockHitStartSFX); }
void DesertFinalCutscene::PlayRockHitEndSFX() { Playing(rockHitEndSFX); }

}  // namespace game
