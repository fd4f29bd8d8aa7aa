#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The creatures: awareness, navigation, zones, waiting points and the scenario creatures.
void RegisterCreatureTypes(engine::TypeRegistry& registry);

}  // namespace game
