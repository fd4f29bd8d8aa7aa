#pragma once

namespace engine {

class TypeRegistry;

// Registers the canvases, rect transforms, graphics, buttons and UI elements under the names data
// files use.
void RegisterUITypes(TypeRegistry& registry);

}  // namespace engine
