#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The cinematic intro's components.
void RegisterIntroTypes(engine::TypeRegistry& registry);

}  // namespace game
