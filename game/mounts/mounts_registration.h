#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The dinosaur mount: its controller, the saddle, the horn and its footsteps.
void RegisterMountTypes(engine::TypeRegistry& registry);

}  // namespace game
