/*
 * Enters the device components in the type registry, each under its own name, in a single call
 * that keeps no state of its own.
 */
#include "game/devices/devices_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/devices/bendable_bridge.h"
#include "game/devices/interactive_switch.h"
#include "game/devices/platforms.h"
#include "game/devices/puzzles.h"
#include "game/devices/rotation_listeners.h"
#include "game/devices/rotation_resource_spawner.h"
#include "game/devices/rotation_switch.h"

namespace game {

void RegisterDeviceTypes(engine::TypeRegistry& registry) {
    // The name is a plain string that the compiler does not tie to the class: renaming a class
    // leaves its registered name as it was, so the two have to be kept alike by hand.
    registry.Register<RotationSwitch>("RotationSwitch");
    registry.Register<InteractiveCappedRotation>("InteractiveCappedRotation");
    registry.Register<InteractivePositionPlatform>("InteractivePositionPlatform");
    registry.Register<InteractiveRotationPlatform>("InteractiveRotationPlatform");
    registry.Register<InteractiveRotationResourceSpawner>("InteractiveRotationResourceSpawner");
    registry.Register<CounterRotationSwitch>("CounterRotationSwitch");
    // SwitchResponder stands ahead of SwitchLightResponder, and InteractiveSwitch ahead of
    // CubeSwitch, so these bases are entered before the types that name them in Describe.
    registry.Register<SwitchResponder>("SwitchResponder");
    registry.Register<SwitchLightResponder>("SwitchLightResponder");
    registry.Register<InteractiveSwitch>("InteractiveSwitch");
    // Its Describe names CustomTrigger as base, as that of ElevatorCallTrigger does; CustomTrigger
    // has no entry in this list.
    registry.Register<CubeSwitchDestination>("CubeSwitchDestination");
    registry.Register<CubeSwitch>("CubeSwitch");
    registry.Register<OrderPuzzlePiece>("OrderPuzzlePiece");
    registry.Register<OrderPuzzleManager>("OrderPuzzleManager");
    registry.Register<RayPuzzleReciever>("RayPuzzleReciever");
    registry.Register<RayPuzzleShooter>("RayPuzzleShooter");
    registry.Register<SlidePuzzleTrigger>("SlidePuzzleTrigger");
    registry.Register<SlidePuzzleManager>("SlidePuzzleManager");
    registry.Register<MovablePlatform>("MovablePlatform");
    registry.Register<ArrivalStation>("ArrivalStation");
    registry.Register<Elevator>("Elevator");
    registry.Register<ElevatorCallTrigger>("ElevatorCallTrigger");
    registry.Register<PassengerCarrier>("PassengerCarrier");
    registry.Register<BendableBridge>("BendableBridge");
    registry.Register<BridgeDeck>("BridgeDeck");
}

}  // namespace game
