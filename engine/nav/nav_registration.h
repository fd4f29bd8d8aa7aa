#pragma once

namespace engine {

class TypeRegistry;

// Registers the navigation surfaces, walkable markers and agents under the names data files use.
void RegisterNavTypes(TypeRegistry& registry);

}  // namespace engine
