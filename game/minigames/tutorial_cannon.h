#pragma once
#include "game/minigames/charged_cannon.h"

namespace game {

// The tutorial's cannon: a short pause once seated, then charged shots without end until the
// level calls LeaveCannon.
class TutorialCannon : public ChargedCannon {
public:
    static void Describe(engine::TypeBuilder<TutorialCannon>& type);

protected:
    void OnSeated() override;
    engine::Routine Shooting() override;

private:
    engine::Routine StartingUp();
};

}  // namespace game
