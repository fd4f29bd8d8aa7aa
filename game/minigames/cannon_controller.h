#pragma once
#include <vector>

#include "engine/core/scene_object.h"
#include "game/minigames/charged_cannon.h"

namespace engine {
class UIText;
}  // namespace engine

namespace game {

// The round's cannon: a 3-2-1 countdown once seated, then a limited number of charged shots;
// after the last it hides its charge bar and gives the player back by itself.
class CannonController : public ChargedCannon {
public:
    static void Describe(engine::TypeBuilder<CannonController>& type);

    int shotsCount = 10;                                       // designer-set: shots per round
    bool autoShoot = true;                                     // designer-set: keeps firing
    std::vector<engine::Ref<engine::SceneObject>> shotsImgs;   // designer-set: one per shot
    engine::Ref<engine::UIText> roundStartCountDownText;       // designer-set
    engine::Ref<engine::UIElement> roundStartCountDownUIE;     // designer-set

    // Fills the shots back up; the level binds it so a round starts full.
    void RechargeCannon();
    int RemainingShots() const { return remainingShots; }

protected:
    void OnSeated() override;
    void OnLeft() override;
    engine::Routine Shooting() override;

private:
    engine::Routine StartingRound();
    void SetCountdown(int value);

    int remainingShots = 0;
};

}  // namespace game
