#pragma once

namespace engine {

class TypeRegistry;

// Registers the virtual cameras, the brain, dolly tracks and impulse sources under the names data
// files use.
void RegisterVcamTypes(TypeRegistry& registry);

}  // namespace engine
