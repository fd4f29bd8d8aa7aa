#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The hints, their manager and the hint arrow.
void RegisterHintTypes(engine::TypeRegistry& registry);

}  // namespace game
