/*
 * Fires one shot after another at a fixed interval once the player is seated, through a single
 * routine held in `shooting`.
 */
#include "game/minigames/snow_cannon_controller.h"

#include "engine/reflect/type_registry.h"

namespace game {

void SnowCannonController::Describe(engine::TypeBuilder<SnowCannonController>& type) {
    type.Base<CannonBase>()
        .Field("autoShoot", &SnowCannonController::autoShoot)
        .Field("shootingFireRate", &SnowCannonController::shootingFireRate)
        .Method("GetIntoCannonView", &SnowCannonController::GetIntoCannonView)
        .Method("BeginShooting", &SnowCannonController::BeginShooting);
}

void SnowCannonController::GetIntoCannonView() { TakeSeat(); }

void SnowCannonController::OnSeated() { BeginShooting(); }

void SnowCannonController::BeginShooting() {
    if (!autoShoot) return;
    // Ends a loop already running; two at once would double the rate of fire.
    StopRoutine(shooting);
    shooting = StartRoutine(Firing());
}

engine::Routine SnowCannonController::Firing() {
    for (;;) {
        // The wait comes first, so with the default 0.4 the first shot leaves 0.4 seconds after
        // the start.
        co_await engine::Wait(shootingFireRate);
        Shoot();
        OnFire.Invoke();
    }
}

}  // namespace game
