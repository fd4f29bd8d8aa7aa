#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The cannon games: cannons and their balls, targets and rounds, walls and bombs, and the
// cemetery's skeleton targets.
void RegisterMinigameTypes(engine::TypeRegistry& registry);

}  // namespace game
