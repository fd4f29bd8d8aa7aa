#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Hats, their cards, the character's hat and the level object that introduces them.
void RegisterHatTypes(engine::TypeRegistry& registry);

}  // namespace game
