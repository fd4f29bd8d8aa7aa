/*
 * Makes the two daily bonus components known to the type registry, each under its class name as a
 * string.
 */
#include "game/bonus/bonus_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/bonus/daily_bonus_areas_manager.h"

namespace game {

void RegisterBonusTypes(engine::TypeRegistry& registry) {
    registry.Register<DailyBonusArea>("DailyBonusArea");
    registry.Register<DailyBonusAreasManager>("DailyBonusAreasManager");
}

}  // namespace game
