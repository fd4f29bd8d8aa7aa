/*
 * Moves platforms and elevators between two places in step with physics, and takes passengers
 * along. Both movers run one routine at a time, which computes the position from the start, the
 * target and the elapsed fraction instead of adding up small moves, then sets the target itself at
 * the end. An elevator also tells its stations of departure and arrival, and a button shown inside
 * a trigger can call it. The carrier knows nothing of either mover: it compares the platform's
 * pose from step to step and applies the same motion to whoever is on it.
 */
#include "game/devices/platforms.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_button.h"
#include "game/devices/device_motion.h"

namespace game {

using engine::vec3;

void MovablePlatform::Describe(engine::TypeBuilder<MovablePlatform>& type) {
    type.Field("speed", &MovablePlatform::speed)
        .Field("platform", &MovablePlatform::platform)
        .Field("startPos", &MovablePlatform::startPos)
        .Field("endPos", &MovablePlatform::endPos)
        .Field("autoLoop", &MovablePlatform::autoLoop)
        .Field("delayAtStart", &MovablePlatform::delayAtStart)
        .Field("delayAtEnd", &MovablePlatform::delayAtEnd)
        .Field("useMotionType", &MovablePlatform::useMotionType)
        .Field("motionType", &MovablePlatform::motionType)
        .Event("onMovementBegin", &MovablePlatform::onMovementBegin)
        .Event("onMovementEnd", &MovablePlatform::onMovementEnd)
        .Method("MoveToEnd", &MovablePlatform::MoveToEnd)
        .Method("MoveToStart", &MovablePlatform::MoveToStart);
}

engine::Transform* MovablePlatform::GetEndPosition() const {
    engine::SceneObject* end = endPos.Get();
    return end ? &end->transform : nullptr;
}

engine::Transform* MovablePlatform::GetPlatformTransform() const {
    engine::SceneObject* body = platform.Get();
    return body ? &body->transform : nullptr;
}

void MovablePlatform::OnStart() {
    // Without autoLoop the platform stands still until MoveToEnd or MoveToStart is called.
    if (!autoLoop) return;
    if (atStart) MoveToEnd();
    else MoveToStart();
}

// The platform stays where the last step put it, and onMovementEnd is not invoked for the leg
// broken off.
void MovablePlatform::OnDisable() { StopRoutine(moving); }

void MovablePlatform::MoveToEnd() {
    // A new order replaces the running leg. The new one starts from where the platform is now, so
    // turning round midway causes no jump.
    StopRoutine(moving);
    moving = StartRoutine(Moving(true));
}

void MovablePlatform::MoveToStart() {
    StopRoutine(moving);
    moving = StartRoutine(Moving(false));
}

// One round of the outer loop is one leg, followed by a wait when looping. The objects are looked
// up again each round because they may have gone during that wait.
engine::Routine MovablePlatform::Moving(bool toEnd) {
    for (;;) {
        engine::SceneObject* body = platform.Get();
        engine::SceneObject* target = (toEnd ? endPos : startPos).Get();
        if (!body || !target) {
            engine::Log::Warning("MovablePlatform on " + sceneObject.Path() + " needs a platform, a start and an end.");
            co_return;
        }
        // Warned about once per component; the leg is still carried out and its events are still
        // invoked.
        if (!warnedSamePoints && startPos && endPos &&
            glm::distance(startPos->transform.Position(), endPos->transform.Position()) < 1e-4f) {
            warnedSamePoints = true;
            engine::Log::Warning("MovablePlatform on " + sceneObject.Path() + " has its start and end in one place.");
        }
        if (!(speed > 0) && !warnedNoSpeed) {
            warnedNoSpeed = true;
            engine::Log::Warning("MovablePlatform on " + sceneObject.Path() + " has no speed: it jumps to each end.");
        }
        // Invoked before the start position is read, so a listener that shifts the platform is
        // taken into account.
        onMovementBegin.Invoke();
        const vec3 start = body->transform.Position();
        // Taken from the distance still to go, which keeps the average speed the same for a
        // partial leg: 3 m at 2 m/s take 1.5 s.
        const double duration = speed > 0 ? glm::distance(start, target->transform.Position()) / speed : 0.0;
        const double begin = devices::StepClock();
        // Without speed or distance the progress is 1 at once, so no step is awaited and the
        // placement after the loop does the whole move.
        for (float t = devices::Progress(0, duration); t < 1;) {
            co_await engine::NextPhysicsStep();
            body = platform.Get();
            target = (toEnd ? endPos : startPos).Get();
            // Gives up without onMovementEnd, since the target was not reached.
            if (!body || !target) co_return;
            t = devices::Progress(devices::StepClock() - begin, duration);
            // The curve reshapes the fraction, not the duration. Should it not end at 1, the
            // placement after the loop still puts the platform on the target.
            const float p = useMotionType ? motionType.Evaluate(t) : t;
            // The target is read anew each step, so an end point that moves is followed.
            body->transform.SetPosition(start + p * (target->transform.Position() - start));
        }
        body->transform.SetPosition(target->transform.Position());
        onMovementEnd.Invoke();
        if (!autoLoop) co_return;
        // Kept from before the flip: true means the platform set out from the start and now stands
        // at the end. It therefore waits delayAtEnd, and the next leg goes back to the start.
        const bool wasAtStart = atStart;
        atStart = !atStart;
        const engine::vec2 delay = wasAtStart ? delayAtEnd : delayAtStart;
        // A random wait between the two components of the delay; equal components make it fixed.
        co_await engine::Wait(engine::Random::Range(delay.x, delay.y));
        toEnd = !wasAtStart;
    }
}

// ---------------------------------------------------------------------------------------------

void ArrivalStation::Describe(engine::TypeBuilder<ArrivalStation>& type) {
    type.Event("OnDestinationDeparted", &ArrivalStation::OnDestinationDeparted)
        .Event("OnDestinationReached", &ArrivalStation::OnDestinationReached)
        .Field("destination", &ArrivalStation::destination)
        .Method("OnStationDeparted", &ArrivalStation::OnStationDeparted)
        .Method("OnStationReached", &ArrivalStation::OnStationReached);
}

engine::Transform& ArrivalStation::Destination() const {
    engine::SceneObject* d = destination.Get();
    // Falls back to the station's own transform, so callers need no null check. They ask again
    // each step instead of keeping the reference over a wait.
    return d ? d->transform : transform;
}

// ---------------------------------------------------------------------------------------------

void Elevator::Describe(engine::TypeBuilder<Elevator>& type) {
    type.Field("platformTrigger", &Elevator::platformTrigger)
        .Field("platform", &Elevator::platform)
        .Field("firstStation", &Elevator::firstStation)
        .Field("secondStation", &Elevator::secondStation)
        .Field("movementSpeed", &Elevator::movementSpeed)
        .Field("autoTravel", &Elevator::autoTravel)
        .Field("delayAtStation", &Elevator::delayAtStation)
        .Event("OnMovementStart", &Elevator::OnMovementStart)
        .Event("OnMovementEnd", &Elevator::OnMovementEnd)
        .Method("CallElevator", &Elevator::CallElevator);
}

ArrivalStation* Elevator::OtherStation() const {
    ArrivalStation* current = currentStation.Get();
    // A current station that is not the first, an empty one included, yields the first. The result
    // can be null or the current station itself when the stations are not two different ones, so
    // callers check for both.
    return current == firstStation.Get() ? secondStation.Get() : firstStation.Get();
}

void Elevator::OnEnable() {
    if (!autoTravel)
        if (CustomTrigger* t = platformTrigger.Get()) t->OnEnter.AddListener(this, &Elevator::OnPlatformEntered);
    // Kept over a disable and enable, so the elevator goes on from the station it last reached.
    if (!currentStation) currentStation = firstStation;
    if (ArrivalStation* current = currentStation.Get()) current->OnStationReached();
    // Brings both stations in line with where the elevator is. If both references name one
    // station, it must not be told of a departure right after its arrival.
    if (ArrivalStation* other = OtherStation(); other && other != currentStation.Get()) other->OnStationDeparted();
    if (autoTravel) CallElevator();
}

void Elevator::OnDisable() {
    StopRoutine(movement);
    // The stopped routine can no longer clear this, and while it is set CallElevator ignores
    // calls.
    isMoving = false;
    if (!autoTravel)
        if (CustomTrigger* t = platformTrigger.Get()) t->OnEnter.RemoveListener(this, &Elevator::OnPlatformEntered);
}

void Elevator::OnPlatformEntered(engine::Collider*) { CallElevator(); }

void Elevator::CallElevator() {
    // Calls during a trip are dropped, not queued.
    if (isMoving) return;
    // With autoTravel the routine may be waiting at a station, where isMoving is false. A call
    // then cuts the wait short and the next trip starts at once.
    StopRoutine(movement);
    movement = StartRoutine(Travelling());
}

engine::Routine Elevator::Travelling() {
    for (;;) {
        ArrivalStation* from = currentStation.Get();
        ArrivalStation* to = OtherStation();
        if (!from || !to || from == to || !platform) {
            if (!warnedStations) {
                warnedStations = true;
                engine::Log::Warning("Elevator on " + sceneObject.Path() + " needs a platform and two stations.");
            }
            // isMoving is not set yet, so later calls can try again once the references are
            // filled.
            co_return;
        }
        OnMovementStart.Invoke();
        isMoving = true;
        from->OnStationDeparted();
        const float distance = glm::distance(from->Destination().Position(), to->Destination().Position());
        // 6 m at 3 m/s take 2 s. Zero speed or zero distance gives 0, and the trip ends without
        // awaiting a step.
        const double duration = movementSpeed > 0 ? distance / movementSpeed : 0.0;
        if (!(duration > 0) && !warnedNoTrip) {
            warnedNoTrip = true;
            engine::Log::Warning("Elevator on " + sceneObject.Path() +
                                 (movementSpeed > 0 ? " has both stations in one place" : " has no movement speed") +
                                 ": its trips end at once.");
        }
        const double begin = devices::StepClock();
        for (float t = devices::Progress(0, duration); t < 1;) {
            co_await engine::NextPhysicsStep();
            from = currentStation.Get();
            engine::SceneObject* body = platform.Get();
            if (!from || !body || !to) {
                // Cleared on this way out too, or the elevator could not be called again.
                isMoving = false;
                co_return;
            }
            t = devices::Progress(devices::StepClock() - begin, duration);
            // Measured from the station left, not from where the platform happens to be. Both ends
            // are read each step, so stations that move are followed.
            const vec3 a = from->Destination().Position();
            body->transform.SetPosition(a + t * (to->Destination().Position() - a));
        }
        // Sets the exact end position, and is the one placement of a trip without duration.
        if (engine::SceneObject* body = platform.Get()) body->transform.SetPosition(to->Destination().Position());
        to->OnStationReached();
        // Changed on arrival and not before, so a trip broken off still counts as being at the
        // station it left. OtherStation now names that station, which sends the next trip back.
        currentStation = to;
        // Cleared before the event, so its listeners find the elevator idle at its new station.
        isMoving = false;
        OnMovementEnd.Invoke();
        if (!autoTravel) co_return;
        co_await engine::Wait(delayAtStation);
    }
}

// ---------------------------------------------------------------------------------------------

void ElevatorCallTrigger::Describe(engine::TypeBuilder<ElevatorCallTrigger>& type) {
    type.Base<CustomTrigger>()
        .Field("callButton", &ElevatorCallTrigger::callButton)
        .Field("elevator", &ElevatorCallTrigger::elevator)
        .Method("InitializeCallTrigger", &ElevatorCallTrigger::InitializeCallTrigger)
        .Method("EnableCallTrigger", &ElevatorCallTrigger::EnableCallTrigger)
        .Method("DisableCallTrigger", &ElevatorCallTrigger::DisableCallTrigger);
}

void ElevatorCallTrigger::OnEnable() {
    // The trigger has to be entered before the button shows, whatever state the scene left it in.
    SetButtonShown(false);
    OnEnter.AddListener(this, &ElevatorCallTrigger::ShowButton);
    OnExit.AddListener(this, &ElevatorCallTrigger::HideButton);
    // Without a designer-set elevator the button does nothing until InitializeCallTrigger is
    // called with one.
    if (Elevator* e = elevator.Get()) InitializeCallTrigger(e);
}

void ElevatorCallTrigger::OnDisable() {
    OnEnter.RemoveListener(this, &ElevatorCallTrigger::ShowButton);
    OnExit.RemoveListener(this, &ElevatorCallTrigger::HideButton);
    if (engine::UIButton* b = callButton.Get()) b->OnClick.RemoveListener(this, &ElevatorCallTrigger::CallElevator);
}

void ElevatorCallTrigger::InitializeCallTrigger(Elevator* elevatorToCall) {
    ownCollider = GetCollider();
    // Clicks use this reference, not the designer-set one, so an elevator passed in from outside
    // takes its place until the next enable with a designer-set elevator.
    called = elevatorToCall;
    if (engine::UIButton* b = callButton.Get()) {
        // Removed first so that calling this twice leaves one subscription and a click makes one
        // call.
        b->OnClick.RemoveListener(this, &ElevatorCallTrigger::CallElevator);
        b->OnClick.AddListener(this, &ElevatorCallTrigger::CallElevator);
    }
}

void ElevatorCallTrigger::CallElevator() {
    if (Elevator* e = called.Get()) e->CallElevator();
}

void ElevatorCallTrigger::EnableCallTrigger() {
    // Falls back to GetCollider when InitializeCallTrigger has not stored a collider yet.
    if (engine::Collider* c = ownCollider.Get() ? ownCollider.Get() : GetCollider()) c->SetEnabled(true);
}

void ElevatorCallTrigger::DisableCallTrigger() {
    // Hidden here and not left to the exit event, which a collider being switched off need not
    // send.
    SetButtonShown(false);
    if (engine::Collider* c = ownCollider.Get() ? ownCollider.Get() : GetCollider()) c->SetEnabled(false);
}

bool ElevatorCallTrigger::ButtonShown() const {
    const engine::UIButton* b = callButton.Get();
    // Looks at the button's own active flag; it can be true while an inactive parent keeps the
    // button out of sight.
    return b && b->sceneObject.ActiveSelf();
}

void ElevatorCallTrigger::ShowButton(engine::Collider*) { SetButtonShown(true); }
void ElevatorCallTrigger::HideButton(engine::Collider*) { SetButtonShown(false); }

void ElevatorCallTrigger::SetButtonShown(bool shown) {
    if (engine::UIButton* b = callButton.Get(); b && b->sceneObject.ActiveSelf() != shown) b->sceneObject.SetActive(shown);
}

// ---------------------------------------------------------------------------------------------

void PassengerCarrier::Describe(engine::TypeBuilder<PassengerCarrier>& type) {
    type.Field("trigger", &PassengerCarrier::trigger).Field("platform", &PassengerCarrier::platform);
}

engine::SceneObject* PassengerCarrier::Carried() const {
    if (engine::SceneObject* p = platform.Get()) return p;
    const CustomTrigger* t = trigger.Get();
    // Without a designer-set platform, the parent of the trigger's object is taken as the thing
    // that moves.
    return t ? t->sceneObject.Parent() : nullptr;
}

void PassengerCarrier::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) {
        t->OnEnter.AddListener(this, &PassengerCarrier::OnEntered);
        t->OnExit.AddListener(this, &PassengerCarrier::OnExited);
    }
    // The first step after enabling then just records the pose. Otherwise all movement made while
    // disabled would hit the passengers in one jump.
    tracking = false;
}

void PassengerCarrier::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) {
        t->OnEnter.RemoveListener(this, &PassengerCarrier::OnEntered);
        t->OnExit.RemoveListener(this, &PassengerCarrier::OnExited);
    }
    // Exits are not heard while disabled, so the counts could no longer be trusted.
    passengers.clear();
    tracking = false;
}

engine::SceneObject* PassengerCarrier::PassengerOf(engine::Collider& collider) const {
    engine::RigidBody* body = collider.AttachedRigidbody();
    // Colliders of one rigid body stand for the body's object, which makes a character with
    // several colliders one passenger. A collider without a body stands for its own object.
    engine::SceneObject* object = body ? &body->sceneObject : &collider.sceneObject;
    const engine::SceneObject* carried = Carried();
    // The platform's own parts ride with it already.
    if (!carried || object == carried || object->transform.IsChildOf(carried->transform)) return nullptr;
    return object;
}

void PassengerCarrier::OnEntered(engine::Collider* other) {
    engine::SceneObject* object = other ? PassengerOf(*other) : nullptr;
    if (!object) return;
    for (Passenger& p : passengers)
        if (p.object.Get() == object) {
            // With two colliders inside the count is 2, and the passenger stays aboard until both
            // have left.
            ++p.colliders;
            return;
        }
    passengers.push_back({object, 1});
}

void PassengerCarrier::OnExited(engine::Collider* other) {
    engine::SceneObject* object = other ? PassengerOf(*other) : nullptr;
    if (!object) return;
    for (Passenger& p : passengers)
        if (p.object.Get() == object) --p.colliders;
    // Also sweeps out entries whose object no longer exists, for which no exit may have come.
    std::erase_if(passengers, [](const Passenger& p) { return p.colliders <= 0 || !p.object; });
}

int PassengerCarrier::PassengerCount() const {
    int n = 0;
    // Entries of vanished objects can stay in the list until the next exit, so live ones alone are
    // counted.
    for (const Passenger& p : passengers) n += p.object.Get() != nullptr;
    return n;
}

bool PassengerCarrier::Carries(const engine::SceneObject& object) const {
    for (const Passenger& p : passengers)
        if (p.object.Get() == &object) return true;
    return false;
}

void PassengerCarrier::OnPhysicsStep() {
    const engine::SceneObject* carried = Carried();
    if (!carried) return;
    const glm::mat4 pose = carried->transform.LocalToWorld();
    // Compared exactly, so the slightest movement is passed on and a platform at rest leaves its
    // passengers untouched.
    if (tracking && pose != lastPose) {
        // The platform's motion since the last step, in world space: it undoes the old pose and
        // applies the new one. A platform going from x 2 to 2.5 without turning takes a passenger
        // at x 3 to 3.5; a turning one swings the passenger round with it.
        const glm::mat4 moved = pose * glm::inverse(lastPose);
        for (const Passenger& p : passengers) {
            engine::SceneObject* object = p.object.Get();
            if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
            const vec3 at = object->transform.Position();
            // Position alone is carried; a passenger on a turning platform keeps its own facing.
            object->transform.SetPosition(vec3(moved * glm::vec4(at, 1.0f)));
        }
    }
    // Recorded in steps without passengers too, so a newcomer gets no movement from before it came
    // aboard.
    lastPose = pose;
    tracking = true;
}

}  // namespace game
