/*
 * Takes a seated cannon from the end of its countdown to repeated charged shots, with a one-time
 * aiming lesson in between. BeginRound either shows the hint or goes straight to ChargeShot; in
 * the lesson case AfterAiming starts the fire once the barrel's ray meets shootingLayers.
 * ChargeShot runs the subclass's Shooting routine, which can await Charging for one bar fill and
 * its shot. The lesson flag lives both in tutorialLearned and in the settings store, so a lesson
 * taught by one cannon counts for the others that read the key.
 */
#include "game/minigames/charged_cannon.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "game/common/save_keys.h"
#include "game/minigames/minigame_fx.h"

namespace game {

namespace {
constexpr float kTutorialReach = 100;  // metres
}

void ChargedCannon::Describe(engine::TypeBuilder<ChargedCannon>& type) {
    type.Base<CannonBase>()
        .Field("shootingLayers", &ChargedCannon::shootingLayers)
        .Field("beforeChargeDelay", &ChargedCannon::beforeChargeDelay)
        .Field("shootingFireRate", &ChargedCannon::shootingFireRate)
        .Field("shootingProgressImg", &ChargedCannon::shootingProgressImg)
        .Field("shootingUIE", &ChargedCannon::shootingUIE)
        .Field("inputTutorialUIE", &ChargedCannon::inputTutorialUIE)
        .Method("Shoot", &ChargedCannon::Shoot)
        .Method("ClearCannonTutuorialPref", &ChargedCannon::ClearCannonTutuorialPref);
}

void ChargedCannon::OnStart() {
    CannonBase::OnStart();
    ReadTutorial();
    if (shootingLayers.bits == 0)
        engine::Log::Warning("Cannon " + sceneObject.Path() +
                             " has no shooting layers to teach aiming on: it fires without the lesson.");
}

// A stored value other than 0 or 1 counts as not learned: a stored 7 logs a warning and gives 0,
// so bad data shows the hint instead of skipping it.
void ChargedCannon::ReadTutorial() {
    const int stored = engine::Store::GetInt(SaveKeys::CannonTutorial, 0);
    if (stored != 0 && stored != 1) {
        engine::Log::Warning("Stored " + SaveKeys::CannonTutorial + " is " + std::to_string(stored) +
                             ", not 0 or 1: the aiming hint shows again.");
        tutorialLearned = 0;
        return;
    }
    tutorialLearned = stored;
}

// Deletes the stored value only. A cannon whose tutorialLearned is already 1 keeps it, since
// BeginRound rereads the store only while it is 0.
void ChargedCannon::ClearCannonTutuorialPref() {
    engine::Store::DeleteKey(SaveKeys::CannonTutorial);
}

void ChargedCannon::BeginRound(bool fire) {
    roundRunning = true;
    // Another cannon may have taught aiming since this one started.
    if (!tutorialLearned) ReadTutorial();
    // Without layers to point at, the lesson could never end.
    const bool lesson = !tutorialLearned && shootingLayers.bits != 0;
    if (lesson) SetPanelVisible(inputTutorialUIE, true);
    else if (fire) ChargeShot();
}

void ChargedCannon::OnAimPressed() { SetPanelVisible(inputTutorialUIE, false); }

void ChargedCannon::AfterAiming() {
    if (tutorialLearned || !roundRunning || shootingLayers.bits == 0) return;
    const engine::SceneObject* muzzle = Muzzle();
    if (!engine::Physics::Raycast(muzzle->transform.Position(), muzzle->transform.Forward(), kTutorialReach,
                                  shootingLayers, true))
        return;
    // Set before ChargeShot, so later aim moves return at the top instead of restarting the charge
    // over and over.
    tutorialLearned = 1;
    engine::Store::SetInt(SaveKeys::CannonTutorial, 1);
    SetPanelVisible(inputTutorialUIE, false);
    ChargeShot();
}

void ChargedCannon::ChargeShot() {
    StopRoutine(shooting);
    shooting = StartRoutine(Shooting());
}

engine::Routine ChargedCannon::Charging() {
    engine::UIImage* bar = shootingProgressImg.Get();
    if (bar) bar->SetFillAmount(0);
    SetPanelVisible(shootingUIE, true);
    const double start = engine::Time::Now();
    for (;;) {
        const float elapsed = static_cast<float>(engine::Time::Now() - start);
        // Tested before the division, so a shootingFireRate of 0 fires at once instead of dividing
        // by zero. With 2 seconds, 0.5 elapsed fills the bar to 0.25.
        if (elapsed >= shootingFireRate) break;
        // Fetched again after each wait, because the image may be gone by the time the routine
        // resumes.
        if ((bar = shootingProgressImg.Get())) bar->SetFillAmount(std::clamp(elapsed / shootingFireRate, 0.0f, 1.0f));
        co_await engine::NextFrame();
    }
    if ((bar = shootingProgressImg.Get())) bar->SetFillAmount(0);
    Shoot();
    OnFire.Invoke();
}

void ChargedCannon::OnLeft() {
    // A left cannon neither finishes its countdown nor starts firing afterwards.
    StopRoutine(starting);
    roundRunning = false;
    SetPanelVisible(shootingUIE, false);
    SetPanelVisible(inputTutorialUIE, false);
}

}  // namespace game
