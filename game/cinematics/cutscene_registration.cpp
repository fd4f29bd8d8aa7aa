/*
 * Registers three components with the type registry, each under a string equal to its class name;
 * a further cutscene component would be added here.
 */
#include "game/cinematics/cutscene_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/cinematics/cutscene.h"
#include "game/cinematics/spiral_dolly_cam.h"
#include "game/scenarios/desert_final_cutscene.h"

namespace game {

void RegisterCutsceneTypes(engine::TypeRegistry& registry) {
    registry.Register<Cutscene>("Cutscene");
    registry.Register<SpiralDollyCam>("SpiralDollyCam");
    registry.Register<DesertFinalCutscene>("DesertFinalCutscene");
}

}  // namespace game
