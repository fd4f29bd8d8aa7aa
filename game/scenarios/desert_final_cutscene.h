#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace game {

class SFXClip;

// The desert's finale: the great lizard charges the rock that closes the old road, after a
// pause, with the sounds its animation calls for.
class DesertFinalCutscene : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DesertFinalCutscene>& type);

    float delayBeforeAttacking = 0;      // designer-set, seconds
    engine::Event<> onAttack;
    const SFXClip* rockHitStartSFX = nullptr;  // designer-set
    const SFXClip* rockHitEndSFX = nullptr;    // designer-set
    const SFXClip* trexHitSFX = nullptr;       // designer-set

    void Attack();
    void DelayedAttack();
    void PlayTrexHitSFX();
    void PlayRockHitStartSFX();
    void PlayRockHitEndSFX();

private:
    engine::Routine Attacking();
    engine::RoutineHandle attacking;
};

}  // namespace game
