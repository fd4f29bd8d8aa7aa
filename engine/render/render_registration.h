#pragma once

namespace engine {

class TypeRegistry;

// Registers the cameras, lights, materials, mesh renderers, particles and deformers under the names
// data files use.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
