/*
 * Runs a limited-shot round on top of the charged cannon. Being seated starts the countdown, whose
 * end calls BeginRound; Shooting then spends one shot per charge and finally calls LeaveCannon
 * itself. RechargeCannon sets the `remainingShots` count that Shooting runs down, so it belongs
 * before the shooting starts.
 */
#include "game/minigames/cannon_controller.h"

#include <string>

#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/minigames/minigame_fx.h"

namespace game {

void CannonController::Describe(engine::TypeBuilder<CannonController>& type) {
    type.Base<ChargedCannon>()
        .Field("shotsCount", &CannonController::shotsCount)
        .Field("autoShoot", &CannonController::autoShoot)
        .Field("shotsImgs", &CannonController::shotsImgs)
        .Field("roundStartCountDownText", &CannonController::roundStartCountDownText)
        .Field("roundStartCountDownUIE", &CannonController::roundStartCountDownUIE)
        .Method("RechargeCannon", &CannonController::RechargeCannon);
}

void CannonController::RechargeCannon() {
    for (size_t i = 0; i < shotsImgs.size() && static_cast<int>(i) < shotsCount; ++i)
        if (engine::SceneObject* icon = shotsImgs[i].Get()) icon->SetActive(true);
    remainingShots = shotsCount;
}

void CannonController::SetCountdown(int value) {
    if (engine::UIText* t = roundStartCountDownText.Get()) t->SetText(std::to_string(value));
}

void CannonController::OnSeated() {
    // Stops an earlier countdown so two never write the same label.
    StopRoutine(starting);
    starting = StartRoutine(StartingRound());
}

engine::Routine CannonController::StartingRound() {
    int counter = 3;
    SetCountdown(counter);
    SetPanelVisible(roundStartCountDownUIE, true);
    for (int i = 0; i < 3; ++i) {
        co_await engine::Wait(1);
        // Shows 2, 1 and 0, the 0 vanishing with the panel at once. BeginRound follows about 3.5 s
        // after the routine started.
        SetCountdown(--counter);
    }
    SetPanelVisible(roundStartCountDownUIE, false);
    co_await engine::Wait(0.5f);
    BeginRound(autoShoot);
}

engine::Routine CannonController::Shooting() {
    for (;;) {
        co_await Charging();
        // Icons go out from the last: with 10 shots left, index 9 goes first. Shots beyond the
        // icon count switch nothing.
        if (remainingShots >= 1 && static_cast<int>(shotsImgs.size()) >= remainingShots)
            if (engine::SceneObject* icon = shotsImgs[static_cast<size_t>(remainingShots - 1)].Get())
                icon->SetActive(false);
        --remainingShots;
        if (remainingShots <= 0 || !autoShoot) break;
        co_await engine::Wait(beforeChargeDelay);
    }
    SetPanelVisible(shootingUIE, false);
    co_await engine::Wait(1.5f);
    LeaveCannon();
}

void CannonController::OnLeft() {
    ChargedCannon::OnLeft();
    // StartingRound hides the panel only when its count ends, so leaving midway has to hide it
    // here.
    SetPanelVisible(roundStartCountDownUIE, false);
}

}  // namespace game
