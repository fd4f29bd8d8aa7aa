/*
 * Registers the hat types with the type registry, each under its own class name as a string, in
 * one call that takes the registry from its caller.
 */
#include "game/hats/hats_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/hats/hat_data.h"
#include "game/hats/hat_scriptable.h"
#include "game/hats/hats_listener.h"
#include "game/hats/hats_manager.h"

namespace game {

void RegisterHatTypes(engine::TypeRegistry& registry) {
    registry.Register<HatScriptable>("HatScriptable");
    registry.Register<HatsManager>("HatsManager");
    registry.Register<HatData>("HatData");
    registry.Register<HatsListener>("HatsListener");
    registry.Register<HatsIntro>("HatsIntro");
}

}  // namespace game
