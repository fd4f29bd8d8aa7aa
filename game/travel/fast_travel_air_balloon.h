#pragma once
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Collider;
}  // namespace engine

namespace game {

class CameraRig;
class CustomTrigger;
class RigidPlayerController;

// An air balloon: stepping into its basket closes the door and the balloon climbs toward its
// departure point; half-way up the screen blinks to black, the balloon (with the player in it)
// is put at its teleport point and descends to its arrival point, where the door opens again.
// Entries during a trip are ignored; a later entry starts a trip from where it stands.
class FastTravelAirBalloon : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FastTravelAirBalloon>& type);

    engine::Ref<CustomTrigger> trigger;                  // designer-set: the basket volume
    engine::Ref<engine::SceneObject> departPoint;        // designer-set: end of the climb
    engine::Ref<engine::SceneObject> teleportationPoint; // designer-set: start of the descent
    engine::Ref<engine::SceneObject> arrivalPoint;       // designer-set: end of the descent
    engine::Ref<engine::SceneObject> doorGO;             // designer-set: closed while travelling
    float departDuration = 4;          // designer-set, seconds
    float arrivalDuration = 4;         // designer-set, seconds
    float blinkInDuration = 0.4f;      // designer-set, seconds
    float blinkOutDuration = 0.4f;     // designer-set, seconds
    float remainInBlinkDuration = 0.2f;  // designer-set, seconds
    engine::Event<> onDepartEvent;
    engine::Event<> onArrivalEvent;

    // Switches the basket volume's object on or off (for level events).
    void SetTrigger(bool value);
    bool IsTravelling() const { return isTravelling; }

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void OnBasketEntered(engine::Collider* other);
    void OnCovered();
    void OnArrived();
    // Restarts the one moving routine.
    void Move(engine::vec3 from, engine::vec3 to, float duration, std::function<void()> halfWay,
              std::function<void()> done);
    engine::Routine MovingBalloon(engine::vec3 from, engine::vec3 to, float duration, std::function<void()> halfWay,
                                  std::function<void()> done, unsigned leg);

    engine::Ref<CameraRig> cameraRig;
    engine::Ref<RigidPlayerController> player;
    bool isTravelling = false;
    engine::RoutineHandle moving;
    unsigned legs = 0;  // moves started; a move whose leg is past stops touching the balloon
    bool reportedNoRoute = false;
};

}  // namespace game
