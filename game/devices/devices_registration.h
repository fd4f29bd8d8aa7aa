#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Rotation switches and their listeners, switches and responders, puzzles, platforms and
// elevators, the bendable bridge.
void RegisterDeviceTypes(engine::TypeRegistry& registry);

}  // namespace game
