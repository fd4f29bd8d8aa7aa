/*
 * Starts the round half a second after seating, then repeats charge and pause until the routine is
 * stopped.
 */
#include "game/minigames/tutorial_cannon.h"

#include "engine/reflect/type_registry.h"

namespace game {

void TutorialCannon::Describe(engine::TypeBuilder<TutorialCannon>& type) { type.Base<ChargedCannon>(); }

void TutorialCannon::OnSeated() {
    StopRoutine(starting);
    starting = StartRoutine(StartingUp());
}

engine::Routine TutorialCannon::StartingUp() {
    co_await engine::Wait(0.5f);
    BeginRound(true);
}

engine::Routine TutorialCannon::Shooting() {
    // With the defaults this gives one shot every 1.5 seconds: 1 to charge, 0.5 to wait.
    for (;;) {
        co_await Charging();
        co_await engine::Wait(beforeChargeDelay);
    }
}

}  // namespace game
