#pragma once
#include "game/minigames/cannon_base.h"

namespace game {

// The snow level's cannon: no charge and no countdown, one shot every `shootingFireRate`
// seconds for as long as the player sits in it; aimed in the barrel's local angles.
class SnowCannonController : public CannonBase {
public:
    static void Describe(engine::TypeBuilder<SnowCannonController>& type);

    bool autoShoot = true;        // designer-set
    float shootingFireRate = 0.4f;  // designer-set, seconds between shots

    // Takes the seat without firing.
    void GetIntoCannonView();
    // (Re)starts the continuous fire when `autoShoot`.
    void BeginShooting();

protected:
    void OnSeated() override;
    bool AimsInWorldAngles() const override { return false; }

private:
    engine::Routine Firing();
};

}  // namespace game
