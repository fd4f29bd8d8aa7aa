#pragma once

namespace engine {

class TypeRegistry;

// Registers the rigid bodies and colliders under the names data files use.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
