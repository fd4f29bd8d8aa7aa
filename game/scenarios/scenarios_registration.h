#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The tutorial level's script, the first level's arrival by boat and the tutorial's fader.
void RegisterScenarioTypes(engine::TypeRegistry& registry);

}  // namespace game
