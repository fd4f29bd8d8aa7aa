/*
 * Carries out a balloon journey in two legs with a camera blink between them. Entering the basket
 * starts the first leg towards the departure point; half-way along it the camera rig is asked to
 * blink, and the blink's callback, OnCovered, moves the balloon to the teleport point and starts
 * the second leg, which ends in OnArrived. Both legs go through Move, which allows one at a time
 * and numbers them in legs, so that a replaced leg can tell it is out of date. isTravelling blocks
 * new journeys until arrival.
 */
#include "game/travel/fast_travel_air_balloon.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/camera/camera_rig.h"
#include "game/common/custom_trigger.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec3;

void FastTravelAirBalloon::Describe(engine::TypeBuilder<FastTravelAirBalloon>& type) {
    type.Field("trigger", &FastTravelAirBalloon::trigger)
        .Field("departPoint", &FastTravelAirBalloon::departPoint)
        .Field("teleportationPoint", &FastTravelAirBalloon::teleportationPoint)
        .Field("arrivalPoint", &FastTravelAirBalloon::arrivalPoint)
        .Field("doorGO", &FastTravelAirBalloon::doorGO)
        .Field("departDuration", &FastTravelAirBalloon::departDuration)
        .Field("arrivalDuration", &FastTravelAirBalloon::arrivalDuration)
        .Field("blinkInDuration", &FastTravelAirBalloon::blinkInDuration)
        .Field("blinkOutDuration", &FastTravelAirBalloon::blinkOutDuration)
        .Field("remainInBlinkDuration", &FastTravelAirBalloon::remainInBlinkDuration)
        .Event("onDepartEvent", &FastTravelAirBalloon::onDepartEvent)
        .Event("onArrivalEvent", &FastTravelAirBalloon::onArrivalEvent)
        .Method("SetTrigger", &FastTravelAirBalloon::SetTrigger);
}

void FastTravelAirBalloon::OnStart() {
    player = RigidPlayerController::Instance;
    cameraRig = CameraRig::Instance;
    if (engine::SceneObject* door = doorGO.Get()) door->SetActive(false);
}

void FastTravelAirBalloon::OnEnable() {
    // Added on enable and removed on disable, so a disabled balloon does not answer its trigger.
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &FastTravelAirBalloon::OnBasketEntered);
}

void FastTravelAirBalloon::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &FastTravelAirBalloon::OnBasketEntered);
}

void FastTravelAirBalloon::SetTrigger(bool value) {
    if (CustomTrigger* t = trigger.Get()) t->sceneObject.SetActive(value);
}

void FastTravelAirBalloon::OnBasketEntered(engine::Collider*) {
    if (isTravelling) return;
    engine::SceneObject* depart = departPoint.Get();
    // All three points are checked before anything changes, so an incomplete route leaves the door
    // and the travelling flag alone.
    if (!depart || !teleportationPoint || !arrivalPoint) {
        if (!reportedNoRoute)
            engine::Log::Warning("FastTravelAirBalloon on " + sceneObject.Path() +
                                 " needs its departure, teleport and arrival points; it stays docked.");
        reportedNoRoute = true;
        return;
    }
    if (engine::SceneObject* door = doorGO.Get()) door->SetActive(true);
    // Set before the event and the move, so a second entry caused by either is ignored.
    isTravelling = true;
    onDepartEvent.Invoke();
    // The callbacks run later, when the balloon may be gone, so they hold a reference and test it
    // instead of using a bare this.
    engine::Ref<FastTravelAirBalloon> self = this;
    Move(transform.Position(), depart->transform.Position(), departDuration, [self] {
        FastTravelAirBalloon* b = self.Get();
        if (!b) return;
        CameraRig* rig = b->cameraRig.Get();
        // The rig may not have existed at OnStart, so it is looked up once more before the blink
        // is given up.
        if (!rig) rig = (b->cameraRig = CameraRig::Instance).Get();
        if (!rig) {
            // With no rig there is no blink to wait for: the jump happens in plain view and the
            // journey still completes.
            b->OnCovered();
            return;
        }
        rig->Blink(b->blinkInDuration, b->blinkOutDuration, b->remainInBlinkDuration, [self] {
            if (FastTravelAirBalloon* balloon = self.Get()) balloon->OnCovered();
        });
    }, {});
}

// Under the black screen: the balloon jumps to the top of its descent, the camera with it.
void FastTravelAirBalloon::OnCovered() {
    engine::SceneObject* top = teleportationPoint.Get();
    engine::SceneObject* end = arrivalPoint.Get();
    // If a point has vanished since departure the journey is ended here; otherwise isTravelling
    // would stay set and the balloon would accept no more passengers.
    if (!top || !end) {
        OnArrived();
        return;
    }
    transform.SetPosition(top->transform.Position());
    if (!player) player = RigidPlayerController::Instance;
    if (CameraRig* rig = cameraRig.Get())
        if (RigidPlayerController* p = player.Get()) rig->WarpCamFollow(p->transform.Position());
    engine::Ref<FastTravelAirBalloon> self = this;
    // This leg has no half-way step. It replaces the first leg, which may still be running towards
    // the departure point.
    Move(top->transform.Position(), end->transform.Position(), arrivalDuration, {}, [self] {
        if (FastTravelAirBalloon* b = self.Get()) b->OnArrived();
    });
}

void FastTravelAirBalloon::OnArrived() {
    onArrivalEvent.Invoke();
    // Cleared after the arrival event, so a basket entry caused by one of its listeners does not
    // start a new journey.
    isTravelling = false;
    if (engine::SceneObject* door = doorGO.Get()) door->SetActive(false);
}

void FastTravelAirBalloon::Move(vec3 from, vec3 to, float duration, std::function<void()> halfWay,
                                std::function<void()> done) {
    StopRoutine(moving);
    // Raised before the new routine starts, so an older leg that is still on the call stack finds
    // its own number out of date.
    const unsigned leg = ++legs;
    moving = StartRoutine(MovingBalloon(from, to, duration, std::move(halfWay), std::move(done), leg));
}

engine::Routine FastTravelAirBalloon::MovingBalloon(vec3 from, vec3 to, float duration, std::function<void()> halfWay,
                                                    std::function<void()> done, unsigned leg) {
    const double begin = engine::Time::Now();
    bool halfFired = false;
    // Coinciding points or no time: there at once, never a division by zero.
    if (duration > 0 && glm::length(to - from) > 1e-4f) {
        for (;;) {
            const float elapsed = static_cast<float>(engine::Time::Now() - begin);
            if (elapsed >= duration) break;
            transform.SetPosition(from + std::clamp(elapsed / duration, 0.0f, 1.0f) * (to - from));
            // Fires once, on the first step past the middle: with a duration of 4 seconds, just
            // after 2.
            if (!halfFired && halfWay && elapsed > duration * 0.5f) {
                halfFired = true;
                halfWay();
                // The callback can start the next leg from inside this one, as happens when there
                // is no camera rig. Going on would drag the balloon back onto the old path.
                if (leg != legs) co_return;
            }
            co_await engine::NextPhysicsStep();
        }
    }
    transform.SetPosition(to);
    // The half-way step still has to happen when the loop was skipped or one long step jumped over
    // the second half: with a duration of 1, steps at 0.4 and 1.1 seconds never see the middle.
    // Without it the journey would stop at the departure point.
    if (!halfFired && halfWay) {
        halfWay();
        if (leg != legs) co_return;
    }
    // Runs after the final placement, so the callback finds the balloon at its destination.
    if (done) done();
}

}  // namespace game
