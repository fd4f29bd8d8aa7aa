#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The pause menu, the popup queue, the picture quality switch and the delivery pads' markers.
void RegisterScreenUITypes(engine::TypeRegistry& registry);

}  // namespace game
