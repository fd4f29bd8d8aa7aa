/*
 * Enters three scenario components in the engine's type registry, each under a string equal to its
 * class name; the registry is passed in and nothing is kept here.
 */
#include "game/scenarios/scenarios_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/scenarios/grass_intro.h"
#include "game/scenarios/tutorial_level_manager.h"
#include "game/scenarios/tutorial_material_fader.h"

namespace game {

void RegisterScenarioTypes(engine::TypeRegistry& registry) {
    registry.Register<TutorialLevelManager>("TutorialLevelManager");
    registry.Register<GrassIntro>("GrassIntro");
    registry.Register<TutorialMaterialFader>("TutorialMaterialFader");
}

}  // namespace game
