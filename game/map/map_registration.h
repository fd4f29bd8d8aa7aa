#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The end-of-level map, and the UI placement its animations drive.
void RegisterMapTypes(engine::TypeRegistry& registry);

}  // namespace game
