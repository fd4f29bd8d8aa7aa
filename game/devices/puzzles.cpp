/*
 * Runs three kinds of puzzle that keep their state in small managers or receivers and report to
 * the level through events. A triggered order piece hands itself to its manager, which checks the
 * attempt so far against the solution and resets the pieces on a mismatch. A ray emitter casts
 * each frame while on and signs in or out of the receiver it hits, and the receiver polls its
 * count to switch. A slide tile moves what entered it over physics steps, while its manager shuts
 * the tiles and takes control from the player. Order pieces and slide tiles need their manager's
 * OnStart to have run, since that links them to it.
 */
#include "game/devices/puzzles.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/common/custom_trigger.h"
#include "game/devices/device_motion.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec3;

void OrderPuzzlePiece::Describe(engine::TypeBuilder<OrderPuzzlePiece>& type) {
    type.Field("triggerOnce", &OrderPuzzlePiece::triggerOnce)
        .Event("OnPieceTriggered", &OrderPuzzlePiece::OnPieceTriggered)
        .Event("OnPieceReset", &OrderPuzzlePiece::OnPieceReset)
        .Method("Triggered", &OrderPuzzlePiece::Triggered)
        .Method("ResetPiece", &OrderPuzzlePiece::ResetPiece)
        .Method("InitializePiece", &OrderPuzzlePiece::InitializePiece);
}

void OrderPuzzlePiece::Triggered() {
    // Only a one-shot piece ignores a repeat. Any other piece reports every trigger, so stepping
    // twice on the same plate counts as two entries in the attempt.
    if (triggerOnce && triggered) return;
    // Set before the manager is told, because a mismatch resets this piece from inside AddPiece.
    // Set afterwards, the flag would undo that reset and leave a one-shot piece stuck.
    triggered = true;
    OnPieceTriggered.Invoke();
    if (OrderPuzzleManager* manager = puzzleManager.Get()) {
        manager->AddPiece(this);
    } else if (!warnedNoManager) {
        warnedNoManager = true;
        engine::Log::Warning("OrderPuzzlePiece on " + sceneObject.Path() + " belongs to no order puzzle.");
    }
}

void OrderPuzzlePiece::ResetPiece() {
    triggered = false;
    OnPieceReset.Invoke();
}

void OrderPuzzlePiece::InitializePiece(OrderPuzzleManager* manager) { puzzleManager = manager; }

void OrderPuzzleManager::Describe(engine::TypeBuilder<OrderPuzzleManager>& type) {
    type.Field("orderedPuzzlePieces", &OrderPuzzleManager::orderedPuzzlePieces)
        .Event("OnSolved", &OrderPuzzleManager::OnSolved)
        .Event("OnFail", &OrderPuzzleManager::OnFail)
        .Method("AddPiece", &OrderPuzzleManager::AddPiece);
}

void OrderPuzzleManager::OnStart() {
    // Gives the pieces of the solution their way back to this manager. A decoy is not in the list,
    // so it reports here only if something else calls InitializePiece on it.
    for (const auto& p : orderedPuzzlePieces)
        if (OrderPuzzlePiece* piece = p.Get()) piece->InitializePiece(this);
    if (orderedPuzzlePieces.empty() && !warnedEmpty) {
        warnedEmpty = true;
        engine::Log::Warning("OrderPuzzleManager on " + sceneObject.Path() + " has no solution: it can never be solved.");
    }
}

// Adds the piece to the attempt and compares the whole attempt with the start of the solution.
// With the solution A, B, C, triggering A and B leaves two matches; A again is compared with C at
// index 2 and fails. The failing piece is dropped with the rest, so it does not open the next
// attempt.
void OrderPuzzleManager::AddPiece(OrderPuzzlePiece* piece) {
    if (!piece) return;
    curOrderPieces.emplace_back(piece);
    // A piece past the end of the solution, or one that is not its next piece, is a mismatch: an
    // empty solution is never solved.
    for (size_t i = 0; i < curOrderPieces.size(); ++i) {
        if (i >= orderedPuzzlePieces.size() || curOrderPieces[i].Get() != orderedPuzzlePieces[i].Get()) {
            Fail();
            return;
        }
    }
    if (curOrderPieces.size() == orderedPuzzlePieces.size()) {
        solved = true;
        // Cleared before the event, so listeners read a Progress of 0 and a later trigger starts a
        // new attempt. The pieces are not reset here: one-shot ones stay triggered after a solve.
        curOrderPieces.clear();
        OnSolved.Invoke();
    }
}

// Resets every piece of the solution, even those not yet triggered, so OnPieceReset can come from
// a piece that never went down. OnFail comes last, when all pieces are up and the attempt is
// empty.
void OrderPuzzleManager::Fail() {
    for (const auto& p : orderedPuzzlePieces)
        if (OrderPuzzlePiece* piece = p.Get()) piece->ResetPiece();
    // A decoy of this attempt comes up again too, or a one-shot decoy could never be tried again.
    for (const auto& p : curOrderPieces) {
        OrderPuzzlePiece* piece = p.Get();
        // The loop above has already reset the pieces of the solution. Leaving them out here keeps
        // their OnPieceReset from being raised again.
        if (piece && piece->IsTriggered() &&
            std::none_of(orderedPuzzlePieces.begin(), orderedPuzzlePieces.end(),
                         [piece](const auto& s) { return s.Get() == piece; }))
            piece->ResetPiece();
    }
    curOrderPieces.clear();
    OnFail.Invoke();
}

// ---------------------------------------------------------------------------------------------

void RayPuzzleReciever::Describe(engine::TypeBuilder<RayPuzzleReciever>& type) {
    type.Field("requiredRaysCount", &RayPuzzleReciever::requiredRaysCount)
        .Event("OnSwitchOn", &RayPuzzleReciever::OnSwitchOn)
        .Event("OnSwitchOff", &RayPuzzleReciever::OnSwitchOff);
}

// A shooter is listed once however often it signs in, so one emitter cannot stand in for two
// required rays.
void RayPuzzleReciever::AddCaster(RayPuzzleShooter* shooter) {
    if (!shooter) return;
    for (const auto& s : shootersList)
        if (s.Get() == shooter) return;
    shootersList.emplace_back(shooter);
}

void RayPuzzleReciever::RemoveCaster(RayPuzzleShooter* shooter) {
    // Entries whose shooter no longer exists are dropped on the same pass.
    std::erase_if(shootersList, [shooter](const auto& s) { return !s || s.Get() == shooter; });
}

int RayPuzzleReciever::RayCount() const {
    int n = 0;
    // Shooters that have gone leave empty references behind until the next removal, so the live
    // ones are counted rather than the list's size taken.
    for (const auto& s : shootersList) n += s.Get() != nullptr;
    return n;
}

// Compares the count with the requirement each frame and raises an event only when the state
// flips. With two rays required, going from one to two raises OnSwitchOn once, and a third ray
// raises nothing.
void RayPuzzleReciever::OnUpdate() {
    if (RayCount() < requiredRaysCount) {
        if (!isOn) return;
        isOn = false;
        OnSwitchOff.Invoke();
    } else if (!isOn) {
        isOn = true;
        OnSwitchOn.Invoke();
    }
}

void RayPuzzleShooter::Describe(engine::TypeBuilder<RayPuzzleShooter>& type) {
    type.Field("rayMuzzleTransform", &RayPuzzleShooter::rayMuzzleTransform)
        .Field("rayDistance", &RayPuzzleShooter::rayDistance)
        .Field("rayVFX", &RayPuzzleShooter::rayVFX)
        .Field("rayBeam", &RayPuzzleShooter::rayBeam)
        .Field("hitLayers", &RayPuzzleShooter::hitLayers)
        .Field("activeOnStart", &RayPuzzleShooter::activeOnStart)
        .Field("drawGizmos", &RayPuzzleShooter::drawGizmos)
        .Method("SetState", &RayPuzzleShooter::SetState);
}

vec3 RayPuzzleShooter::Origin() const {
    const engine::SceneObject* muzzle = rayMuzzleTransform.Get();
    return muzzle ? muzzle->transform.Position() : transform.Position();
}

vec3 RayPuzzleShooter::Direction() const {
    const engine::SceneObject* muzzle = rayMuzzleTransform.Get();
    return muzzle ? muzzle->transform.Forward() : transform.Forward();
}

void RayPuzzleShooter::OnStart() {
    if (engine::ParticleSystem* vfx = rayVFX.Get()) vfx->SetStartLifetime(rayDistance);
    // Hidden explicitly, because SetState(false) returns early on a shooter that is already off
    // and would leave the beam as the level placed it.
    ShowBeam(-1);
    SetState(activeOnStart);
}

// Turning on starts only the particles; the beam and the receiver follow in the next OnUpdate.
// Turning off has to undo everything here, as OnUpdate does nothing while the shooter is off.
void RayPuzzleShooter::SetState(bool value) {
    if (value == isOn) return;
    isOn = value;
    if (isOn) {
        if (engine::ParticleSystem* vfx = rayVFX.Get()) vfx->Play();
        return;
    }
    LeaveReceiver();
    if (engine::ParticleSystem* vfx = rayVFX.Get()) {
        vfx->Stop();
        vfx->Clear();
    }
    ShowBeam(-1);
}

void RayPuzzleShooter::LeaveReceiver() {
    if (RayPuzzleReciever* r = curRayReciver.Get()) r->RemoveCaster(this);
    curRayReciver.Reset();
}

// The on state is kept, so once enabled again the next OnUpdate finds the receiver and signs in
// anew.
void RayPuzzleShooter::OnDisable() {
    // A ray that is gone no longer reaches anything.
    LeaveReceiver();
}

// Zero or a negative length hides the beam. Otherwise the length becomes the local Z scale, which
// matches the ray only for a beam one unit long under an unscaled parent; its width is left alone.
void RayPuzzleShooter::ShowBeam(float length) {
    engine::SceneObject* beam = rayBeam.Get();
    if (!beam) return;
    const bool shown = length > 0;
    if (beam->ActiveSelf() != shown) beam->SetActive(shown);
    if (!shown) return;
    vec3 scale = beam->transform.LocalScale();
    scale.z = length;
    beam->transform.SetLocalScale(scale);
}

void RayPuzzleShooter::OnUpdate() {
    if (!isOn) return;
    engine::RaycastHitInfo hit;
    const vec3 direction = Direction();
    if (engine::Physics::Raycast(Origin(), direction, hit, rayDistance, hitLayers)) {
        ShowBeam(hit.distance);
        RayPuzzleReciever* receiver = hit.collider ? hit.collider->sceneObject.GetComponent<RayPuzzleReciever>() : nullptr;
        if (receiver) {
            // Still on the same receiver: it already counts this ray.
            if (receiver == curRayReciver.Get()) return;
            // The old receiver is left before the new one is stored, since LeaveReceiver works on
            // the stored reference and clears it.
            LeaveReceiver();
            curRayReciver = receiver;
            receiver->AddCaster(this);
            return;
        }
    } else {
        ShowBeam(rayDistance);
    }
    // Reached when the ray hits nothing, or something that is no receiver.
    LeaveReceiver();
}

// ---------------------------------------------------------------------------------------------

void SlidePuzzleTrigger::Describe(engine::TypeBuilder<SlidePuzzleTrigger>& type) {
    type.Field("trigger", &SlidePuzzleTrigger::trigger)
        .Field("endPoint", &SlidePuzzleTrigger::endPoint)
        .Method("SetTrigger", &SlidePuzzleTrigger::SetTrigger);
}

void SlidePuzzleTrigger::SetTrigger(bool enabled) {
    if (CustomTrigger* t = trigger.Get()) t->SetEnabled(enabled);
}

void SlidePuzzleTrigger::InitializePiece(SlidePuzzleManager* manager) {
    slideManager = manager;
    // The speed is copied, so a later change to the manager's value does not reach the tile until
    // it is initialised again.
    slideSpeed = manager ? manager->GetSlideSpeed() : 0;
}

void SlidePuzzleTrigger::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.AddListener(this, &SlidePuzzleTrigger::OnTileEntered);
}

// A stopped routine never gets to its own closing steps, so the shut tiles and the player's lock
// have to be released here.
void SlidePuzzleTrigger::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnEnter.RemoveListener(this, &SlidePuzzleTrigger::OnTileEntered);
    if (IsRunning(sliding)) {
        // Cut short: the player gets the controls back where the slide stopped.
        StopRoutine(sliding);
        if (SlidePuzzleManager* m = slideManager.Get()) m->SetSliding(false);
        if (RigidPlayerController* p = RigidPlayerController::Instance.Get()) p->SetCanMove(true);
    }
}

void SlidePuzzleTrigger::OnTileEntered(engine::Collider* other) {
    SlidePuzzleManager* manager = slideManager.Get();
    if (!other || !manager || manager->IsSliding() || !endPoint) return;
    engine::RigidBody* body = other->AttachedRigidbody();
    // The object that owns the rigid body is moved, so a body entering with a child collider
    // slides as a whole.
    engine::SceneObject* what = body ? &body->sceneObject : &other->sceneObject;
    StopRoutine(sliding);
    sliding = StartRoutine(Sliding(what));
}

// Glides the object in a straight line at its starting height, taking only X and Z from the end
// point. At 6 m/s, an end point 12 m away on the same level takes 2 seconds. The reference is
// resolved again after each wait, because the object may be destroyed in between.
engine::Routine SlidePuzzleTrigger::Sliding(engine::Ref<engine::SceneObject> what) {
    SlidePuzzleManager* manager = slideManager.Get();
    engine::SceneObject* slider = what.Get();
    if (!manager || !slider || !endPoint) co_return;
    manager->SetSliding(true);
    const vec3 start = slider->transform.Position();
    const vec3 last = endPoint->transform.Position();
    const vec3 end{last.x, start.y, last.z};
    const float distance = glm::distance(start, last);
    if (!(slideSpeed > 0) && !warnedNoSpeed) {
        warnedNoSpeed = true;
        engine::Log::Warning("SlidePuzzleTrigger on " + sceneObject.Path() + " has no slide speed: it moves at once.");
    }
    const double duration = slideSpeed > 0 ? distance / slideSpeed : 0.0;
    RigidPlayerController* player = slider->GetComponent<RigidPlayerController>();
    if (player) player->SetCanMove(false);
    const double begin = devices::StepClock();
    for (float t = devices::Progress(0, duration); t < 1;) {
        co_await engine::NextPhysicsStep();
        slider = what.Get();
        if (!slider) break;
        t = devices::Progress(devices::StepClock() - begin, duration);
        slider->transform.SetPosition(start + (end - start) * t);
    }
    // Lands exactly on the end point, also when the loop was skipped. The manager is released even
    // if the object has gone, or the tiles would stay shut.
    if ((slider = what.Get())) slider->transform.SetPosition(end);
    if ((manager = slideManager.Get())) manager->SetSliding(false);
    if (player && what.Get()) player->SetCanMove(true);
}

void SlidePuzzleManager::Describe(engine::TypeBuilder<SlidePuzzleManager>& type) {
    type.Field("slideTriggers", &SlidePuzzleManager::slideTriggers)
        .Field("slideSpeed", &SlidePuzzleManager::slideSpeed)
        .Field("slidingVFX", &SlidePuzzleManager::slidingVFX)
        .Method("SetSliding", &SlidePuzzleManager::SetSliding);
}

void SlidePuzzleManager::OnStart() {
    for (const auto& t : slideTriggers)
        if (SlidePuzzleTrigger* tile = t.Get()) tile->InitializePiece(this);
    player = RigidPlayerController::Instance;
}

// Sets the lock for a slide and lifts it again, so each call with true needs one with false.
// Control is taken from the player whatever is sliding; the tile adds its own SetCanMove lock only
// when the player is the one on it.
void SlidePuzzleManager::SetSliding(bool value) {
    isSliding = value;
    if (engine::ParticleSystem* vfx = slidingVFX.Get()) {
        if (value) vfx->Play();
        else vfx->Stop();
    }
    if (RigidPlayerController* p = player.Get()) p->SetControlled(!value);
    for (const auto& t : slideTriggers)
        if (SlidePuzzleTrigger* tile = t.Get()) tile->SetTrigger(!value);
}

}  // namespace game
