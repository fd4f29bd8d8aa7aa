#pragma once

namespace engine {

class TypeRegistry;

// Registers the animator components, their controllers, clips and curves under the names data
// files use.
void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace engine
