#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Fast travel and followers: stations and their buttons, air balloons, carts on tracks, splines
// and what follows them, and the drag sound of things that move.
void RegisterTravelTypes(engine::TypeRegistry& registry);

}  // namespace game
