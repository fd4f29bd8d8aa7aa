// Placeholder bodies so the other modules link while attraction is being written; replaced by the
// real ones.
#include "game/vacuum/attractable.h"

namespace game {

void Attractable::Attract(engine::SceneObject*, float, float) {}
void Attractable::Release() {}
void Attractable::CopyAttractableAttributes(Attractable*) {}
void Attractable::ResetAttraction() {}

}  // namespace game
