#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The daily bonus areas and their manager.
void RegisterBonusTypes(engine::TypeRegistry& registry);

}  // namespace game
