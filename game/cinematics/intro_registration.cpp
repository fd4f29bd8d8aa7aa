/*
 * Registers the two intro components with the type registry, each under a string equal to its
 * class name.
 */
#include "game/cinematics/intro_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/cinematics/intro_controller.h"
#include "game/cinematics/intro_worm.h"

namespace game {

void RegisterIntroTypes(engine::TypeRegistry& registry) {
    registry.Register<CinematicIntroController>("CinematicIntroController");
    registry.Register<WormFaceExpressions>("WormFaceExpressions");
}

}  // namespace game
