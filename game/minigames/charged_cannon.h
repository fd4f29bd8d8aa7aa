#pragma once
#include "engine/core/math.h"
#include "game/minigames/cannon_base.h"

namespace engine {
class UIElement;
class UIImage;
}  // namespace engine

namespace game {

// A cannon that fills a charge bar before each shot, and that first teaches the player to aim:
// until the barrel has once pointed at a target the hint stays up and nothing is fired.
class ChargedCannon : public CannonBase {
public:
    static void Describe(engine::TypeBuilder<ChargedCannon>& type);

    engine::LayerMask shootingLayers;                  // designer-set: what teaches aiming
    float beforeChargeDelay = 0.5f;                    // designer-set, seconds between shots
    float shootingFireRate = 1;                        // designer-set, seconds of one charge
    engine::Ref<engine::UIImage> shootingProgressImg;  // designer-set: the charge bar
    engine::Ref<engine::UIElement> shootingUIE;        // designer-set: its panel
    engine::Ref<engine::UIElement> inputTutorialUIE;   // designer-set: the drag-to-aim hint

    void ClearCannonTutuorialPref();
    bool IsRoundRunning() const { return roundRunning; }
    bool TutorialLearned() const { return tutorialLearned != 0; }

protected:
    void OnStart() override;
    void OnLeft() override;
    void OnAimPressed() override;
    void AfterAiming() override;
    // Starts charging, ending a charge already running.
    void ChargeShot();
    // The charge bar filling, then the shot.
    engine::Routine Charging();
    // After the countdown: the hint on a first use, otherwise firing (when `fire`).
    void BeginRound(bool fire);
    virtual engine::Routine Shooting() = 0;
    void ReadTutorial();

    engine::RoutineHandle starting;
    bool roundRunning = false;
    int tutorialLearned = 0;
};

}  // namespace game
