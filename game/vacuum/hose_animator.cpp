// Placeholder bodies so the other modules link while the hose is being written; replaced by the
// real ones.
#include "game/vacuum/hose_animator.h"

namespace game {

void HoseAnimator::PlaySuckingAnimation(bool) {}
void HoseAnimator::PlaySpittingAnimation(bool) {}
void HoseAnimator::StopAnimation() {}

}  // namespace game
