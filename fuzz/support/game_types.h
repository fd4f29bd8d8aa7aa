#pragma once
#include "engine/app/engine_registration.h"
#include "engine/reflect/type_registry.h"
#include "game/game_registration.h"

namespace fuzzing {

// Every type a level file can name, as the game registers them.
inline void RegisterAllTypes() {
    engine::RegisterEngineTypes(engine::TypeRegistry::Instance());
    game::RegisterGameTypes(engine::TypeRegistry::Instance());
}

}  // namespace fuzzing
