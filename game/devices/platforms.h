#pragma once
// What moves the player between places: platforms travelling between two points, elevators
// shuttling between two stations with their call buttons, and the carrier that takes whatever
// stands on a moving platform along with it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/custom_trigger.h"
#include "game/common/easing_type.h"

namespace engine {
class Collider;
class SceneObject;
class Transform;
class UIButton;
}  // namespace engine

namespace game {

// Travels between a start and an end point: once on request, or back and forth for ever with a
// random pause at each end.
class MovablePlatform : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<MovablePlatform>& type);

    float speed = 2;                              // designer-set, m/s
    engine::Ref<engine::SceneObject> platform;   // designer-set: the moving body
    engine::Ref<engine::SceneObject> startPos;   // designer-set
    engine::Ref<engine::SceneObject> endPos;     // designer-set
    bool autoLoop = false;                       // designer-set
    engine::vec2 delayAtStart{0, 0};             // designer-set: (min, max) seconds
    engine::vec2 delayAtEnd{0, 0};               // designer-set: (min, max) seconds
    bool useMotionType = false;                  // designer-set
    EasingType motionType;                       // designer-set
    engine::Event<> onMovementBegin;
    engine::Event<> onMovementEnd;

    void MoveToEnd();
    void MoveToStart();
    engine::Transform* GetEndPosition() const;
    engine::Transform* GetPlatformTransform() const;
    bool IsMoving() const { return IsRunning(moving); }
    bool AtStart() const { return atStart; }

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    engine::Routine Moving(bool toEnd);

    engine::RoutineHandle moving;
    bool atStart = false;
    bool warnedNoSpeed = false;
    bool warnedSamePoints = false;
};

// One end of an elevator's run: raises its events as the platform leaves and arrives, so the
// level can open gates and the like.
class ArrivalStation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ArrivalStation>& type);

    engine::Event<> OnDestinationDeparted;
    engine::Event<> OnDestinationReached;
    engine::Ref<engine::SceneObject> destination;  // designer-set; empty: the station itself

    void OnStationDeparted() { OnDestinationDeparted.Invoke(); }
    void OnStationReached() { OnDestinationReached.Invoke(); }
    engine::Transform& Destination() const;
};

// Shuttles its platform between two stations: the player rides it by stepping on (or calls it
// with a button near a station), or it travels by itself with a pause at each station.
class Elevator : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Elevator>& type);

    engine::Ref<CustomTrigger> platformTrigger;   // designer-set: the volume on the platform
    engine::Ref<engine::SceneObject> platform;   // designer-set: the moving body
    engine::Ref<ArrivalStation> firstStation;    // designer-set
    engine::Ref<ArrivalStation> secondStation;   // designer-set
    float movementSpeed = 5;                     // designer-set, m/s
    bool autoTravel = false;                     // designer-set
    float delayAtStation = 2;                    // designer-set, seconds
    engine::Event<> OnMovementStart;
    engine::Event<> OnMovementEnd;

    void CallElevator();
    bool IsMoving() const { return isMoving; }
    ArrivalStation* CurrentStation() const { return currentStation.Get(); }
    // The station the platform goes to on the next trip.
    ArrivalStation* OtherStation() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPlatformEntered(engine::Collider* other);
    engine::Routine Travelling();

    engine::Ref<ArrivalStation> currentStation;
    engine::RoutineHandle movement;
    bool isMoving = false;
    bool warnedStations = false;
    bool warnedNoTrip = false;
};

// The volume by a station that shows the elevator's call button while the player stands in it.
class ElevatorCallTrigger : public CustomTrigger {
public:
    static void Describe(engine::TypeBuilder<ElevatorCallTrigger>& type);

    engine::Ref<engine::UIButton> callButton;  // designer-set
    // Designer-set, optional: the elevator the trigger initialises itself with when enabled,
    // for levels that bind no InitializeCallTrigger call of their own.
    engine::Ref<Elevator> elevator;

    void InitializeCallTrigger(Elevator* elevatorToCall);
    void EnableCallTrigger();
    void DisableCallTrigger();
    Elevator* GetElevator() const { return called.Get(); }
    bool ButtonShown() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowButton(engine::Collider* other);
    void HideButton(engine::Collider* other);
    void SetButtonShown(bool shown);
    void CallElevator();

    engine::Ref<engine::Collider> ownCollider;
    engine::Ref<Elevator> called;
};

// Carries everything standing in its volume (the player, resources, chunks) along with its
// platform: each physics step they move as the platform moved since the last one. Nothing is
// parented to the platform, so a platform switched off or destroyed under the player leaves the
// player where it is, under its own parent.
class PassengerCarrier : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PassengerCarrier>& type);

    engine::Ref<CustomTrigger> trigger;          // designer-set: the volume over the platform
    engine::Ref<engine::SceneObject> platform;   // designer-set; empty: the trigger's parent

    int PassengerCount() const;
    bool Carries(const engine::SceneObject& object) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPhysicsStep() override;

private:
    struct Passenger {
        engine::Ref<engine::SceneObject> object;
        int colliders = 0;
    };
    void OnEntered(engine::Collider* other);
    void OnExited(engine::Collider* other);
    engine::SceneObject* Carried() const;
    engine::SceneObject* PassengerOf(engine::Collider& collider) const;

    std::vector<Passenger> passengers;
    glm::mat4 lastPose{1};
    bool tracking = false;
};

}  // namespace game
