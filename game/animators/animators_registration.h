#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The small reusable animators, followers and transform utilities.
void RegisterAnimatorTypes(engine::TypeRegistry& registry);

}  // namespace game
