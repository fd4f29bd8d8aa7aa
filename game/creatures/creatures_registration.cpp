/*
 * Registers the zones, the sensor, the AI components and the crab with the engine's type registry,
 * each under a string equal to its class name. One call to RegisterCreatureTypes does all of it
 * and keeps no state here.
 */
#include "game/creatures/creatures_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/creatures/ai_controller.h"
#include "game/creatures/ai_navigation.h"
#include "game/creatures/ai_waiting_point.h"
#include "game/creatures/crab_behaviour.h"
#include "game/creatures/navigation_zone.h"
#include "game/creatures/proximity_sensor.h"
#include "game/creatures/wait_at_point_behaviour.h"

namespace game {

void RegisterCreatureTypes(engine::TypeRegistry& registry) {
    // The two base zones come first, then the three concrete zones whose Describe functions name
    // them as bases.
    registry.Register<NavigationZone>("NavigationZone");
    registry.Register<RadialNavZone>("RadialNavZone");
    registry.Register<RandomPatrolZone>("RandomPatrolZone");
    registry.Register<FleeNavZone>("FleeNavZone");
    registry.Register<FixedPatrolZone>("FixedPatrolZone");
    registry.Register<ProximitySensor>("ProximitySensor");
    registry.Register<AI_Navigation>("AI_Navigation");
    registry.Register<AI_Controller>("AI_Controller");
    registry.Register<AIWaitingPoint>("AIWaitingPoint");
    registry.Register<WaitAtPointBehaviour>("WaitAtPointBehaviour");
    registry.Register<CrabBehaviour>("CrabBehaviour");
}

}  // namespace game
