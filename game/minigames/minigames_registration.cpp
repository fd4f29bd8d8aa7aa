/*
 * Registers the cannon games' types with the reflection registry under fixed string names, the
 * enum first and then the classes.
 */
#include "game/minigames/minigames_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/creatures/skeleton_killer_trigger.h"
#include "game/creatures/skeleton_target.h"
#include "game/minigames/animated_target.h"
#include "game/minigames/bomb.h"
#include "game/minigames/bullseye_target.h"
#include "game/minigames/cannon_bullet.h"
#include "game/minigames/cannon_controller.h"
#include "game/minigames/cannon_target.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/minigames/destructable_wall.h"
#include "game/minigames/snow_cannon_controller.h"
#include "game/minigames/tutorial_cannon.h"

namespace game {

void RegisterMinigameTypes(engine::TypeRegistry& registry) {
    registry.Enum<AnimationTypes>({
        {"EnableDisable", AnimationTypes::EnableDisable},
        {"Rotation", AnimationTypes::Rotation},
    });
    // Base classes come before the types that name them in Describe: CannonBase, then
    // ChargedCannon, then TutorialCannon. The name strings are separate literals, so renaming a
    // class leaves its registered name as it was.
    registry.Register<CannonBase>("CannonBase");
    registry.Register<ChargedCannon>("ChargedCannon");
    registry.Register<CannonController>("CannonController");
    registry.Register<TutorialCannon>("TutorialCannon");
    registry.Register<SnowCannonController>("SnowCannonController");
    registry.Register<CannonBullet>("CannonBullet");
    registry.Register<CannonTarget>("CannonTarget");
    registry.Register<BullseyeTarget>("BullseyeTarget");
    registry.Register<AnimatedTarget>("AnimatedTarget");
    registry.Register<CannonTargetsManager>("CannonTargetsManager");
    // A plain struct rather than a component, registered as a type of its own because
    // DestructableWall's wallAreas field holds a list of them.
    registry.Register<TargetWallArea>("TargetWallArea");
    registry.Register<DestructableWall>("DestructableWall");
    registry.Register<Bomb>("Bomb");
    registry.Register<SkeletonTarget>("SkeletonTarget");
    registry.Register<SkeletonKillerTrigger>("SkeletonKillerTrigger");
}

}  // namespace game
