#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers every component, record and data asset of the game under the names data files use.
void RegisterGameTypes(engine::TypeRegistry& registry);

// Asks for what the game needs before its first scene loads (the GlobalManager copy); the
// runner runs it through engine::RunBeforeSceneLoad.
void RegisterGameStartup();

}  // namespace game
