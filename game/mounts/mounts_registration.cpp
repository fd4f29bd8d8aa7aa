/*
 * Registers the four mount components, each under a string equal to its class name; another
 * component for the mount needs its own Register line here.
 */
#include "game/mounts/mounts_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/mounts/dino_controller.h"
#include "game/mounts/dino_horn_breaker.h"
#include "game/mounts/dino_mount.h"
#include "game/mounts/mount_sfx.h"

namespace game {

void RegisterMountTypes(engine::TypeRegistry& registry) {
    registry.Register<DinoController>("DinoController");
    registry.Register<DinoMount>("DinoMount");
    registry.Register<DinoHornBreaker>("DinoHornBreaker");
    registry.Register<MountSFX>("MountSFX");
}

}  // namespace game
