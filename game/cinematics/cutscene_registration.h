#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// In-level cutscenes, the spiral climb camera and the desert's finale.
void RegisterCutsceneTypes(engine::TypeRegistry& registry);

}  // namespace game
