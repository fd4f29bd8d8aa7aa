/*
 * Small components that tie the player to sound, moving platforms and push zones. Each one that
 * listens subscribes in OnEnable and unsubscribes in OnDisable, so a disabled component gets no
 * calls. Footsteps follow the controller's run events and the sound effects' mute state. Parenting
 * volumes share one entry counter, which lets a volume being left find the most recently entered
 * one that still holds someone. The pusher keeps no state and acts on each stay notification.
 */
#include "game/player/player_attachments.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/common/custom_trigger.h"
#include "game/player/rigid_player_controller.h"

namespace game {

// Adds nothing of its own; what can be set on it comes from the base type's description.
void PlayerAnimationEvents::Describe(engine::TypeBuilder<PlayerAnimationEvents>& type) {
    type.Base<AnimatorEventTrigger>();
}

void PlayerSoundEffects::Describe(engine::TypeBuilder<PlayerSoundEffects>& type) {
    type.Field("playerController", &PlayerSoundEffects::playerController)
        .Field("footStepsSource", &PlayerSoundEffects::footStepsSource);
}

void PlayerSoundEffects::OnStart() {
    // Later changes arrive through OnSFXStateChanged, but the state already in force has to be
    // read once here.
    if (SFXManager* sfx = SFXManager::Instance.Get()) muted = sfx->IsMuted();
}

void PlayerSoundEffects::OnEnable() {
    if (RigidPlayerController* p = playerController.Get()) {
        p->OnRunBegin.AddListener(this, &PlayerSoundEffects::OnRunBegin);
        p->OnRunEnd.AddListener(this, &PlayerSoundEffects::OnRunEnd);
    }
    if (SFXManager* sfx = SFXManager::Instance.Get())
        sfx->OnSFXStateChanged.AddListener(this, &PlayerSoundEffects::OnSFXStateChanged);
}

void PlayerSoundEffects::OnDisable() {
    if (RigidPlayerController* p = playerController.Get()) {
        p->OnRunBegin.RemoveListener(this, &PlayerSoundEffects::OnRunBegin);
        p->OnRunEnd.RemoveListener(this, &PlayerSoundEffects::OnRunEnd);
    }
    if (SFXManager* sfx = SFXManager::Instance.Get())
        sfx->OnSFXStateChanged.RemoveListener(this, &PlayerSoundEffects::OnSFXStateChanged);
    // The run-end event can no longer arrive after the listeners are removed, so a loop still
    // playing would never be stopped.
    if (engine::AudioSource* s = footStepsSource.Get(); s && s->IsPlaying()) s->Stop();
}

void PlayerSoundEffects::OnRunBegin() {
    engine::AudioSource* s = footStepsSource.Get();
    // The IsPlaying test keeps a loop that is already sounding from being started again.
    if (!muted && s && !s->IsPlaying()) s->Play();
}

void PlayerSoundEffects::OnRunEnd() {
    engine::AudioSource* s = footStepsSource.Get();
    if (!muted && s && s->IsPlaying()) s->Stop();
}

// A state of true means muted. The loop is stopped here because OnRunEnd does nothing while muted.
void PlayerSoundEffects::OnSFXStateChanged(bool state) {
    muted = state;
    engine::AudioSource* s = footStepsSource.Get();
    if (state && s && s->IsPlaying()) s->Stop();
}

void ParentPlayerToTransform::Describe(engine::TypeBuilder<ParentPlayerToTransform>& type) {
    type.Field("parentTrigger", &ParentPlayerToTransform::parentTrigger)
        .Field("targetParent", &ParentPlayerToTransform::targetParent);
}

// Takes the first controller found as the player and records its parent at this moment as the
// place to return to. With no player in the world both references stay empty, and the handlers
// then count entries without moving anything.
void ParentPlayerToTransform::OnStart() {
    std::vector<RigidPlayerController*> players;
    GetWorld().FindAllOfType(players);
    if (players.empty()) return;
    playerTransform = &players.front()->sceneObject;
    defaultPlayerParent = playerTransform->Parent();
}

void ParentPlayerToTransform::OnEnable() {
    if (CustomTrigger* t = parentTrigger.Get()) {
        t->OnEnter.AddListener(this, &ParentPlayerToTransform::OnEntered);
        t->OnExit.AddListener(this, &ParentPlayerToTransform::OnExited);
    }
}

void ParentPlayerToTransform::OnDisable() {
    if (CustomTrigger* t = parentTrigger.Get()) {
        t->OnEnter.RemoveListener(this, &ParentPlayerToTransform::OnEntered);
        t->OnExit.RemoveListener(this, &ParentPlayerToTransform::OnExited);
    }
    // Switched off, it no longer holds anyone; switched on again, entries are reported anew.
    occupants = 0;
}

// The entry is counted and stamped even when there is nothing to attach, since other volumes read
// these values in their own OnExited. The counter is shared by all volumes, so a larger stamp
// means a later entry: boat 1, then carriage 2.
void ParentPlayerToTransform::OnEntered(engine::Collider*) {
    ++occupants;
    enteredAt = ++entryCount;
    engine::SceneObject* player = playerTransform.Get();
    engine::SceneObject* parent = targetParent.Get();
    if (player && parent) player->transform.SetParent(&parent->transform, true);
}

void ParentPlayerToTransform::OnExited(engine::Collider*) {
    // Held at zero so that an exit whose entry is no longer counted, as after the reset in
    // OnDisable, cannot make the count negative and hide a later entry.
    occupants = occupants > 0 ? occupants - 1 : 0;
    engine::SceneObject* player = playerTransform.Get();
    // Only the volume whose target currently carries the player may hand it on. Leaving the boat's
    // volume while attached to the carriage therefore changes nothing.
    if (!player || !targetParent || player->Parent() != targetParent.Get()) return;
    // Still standing in an outer (or overlapping) volume: that one carries the player on.
    const ParentPlayerToTransform* holder = nullptr;
    // Picks the occupied volume with the highest stamp. With entries boat 1, carriage 2 and lift
    // 3, leaving the lift gives the player to the carriage if it is still occupied, otherwise to
    // the boat.
    std::vector<ParentPlayerToTransform*> volumes;
    GetWorld().FindAllOfType(volumes);
    for (const ParentPlayerToTransform* v : volumes)
        if (v != this && v->occupants > 0 && v->targetParent && (!holder || v->enteredAt > holder->enteredAt))
            holder = v;
    // With no other holder the player returns to the parent recorded in OnStart; if there was
    // none, it is left without a parent.
    engine::SceneObject* home = holder ? holder->targetParent.Get() : defaultPlayerParent.Get();
    player->transform.SetParent(home ? &home->transform : nullptr, true);
}

void RigidPusher::Describe(engine::TypeBuilder<RigidPusher>& type) {
    engine::RegisterEnum<engine::ForceMode>(
        {{"Force", engine::ForceMode::Force},
         {"Acceleration", engine::ForceMode::Acceleration},
         {"Impulse", engine::ForceMode::Impulse},
         {"VelocityChange", engine::ForceMode::VelocityChange}});
    type.Field("trigger", &RigidPusher::trigger)
        .Field("forceForward", &RigidPusher::forceForward)
        .Field("force", &RigidPusher::force)
        .Field("forceMode", &RigidPusher::forceMode);
}

void RigidPusher::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) t->OnStay.AddListener(this, &RigidPusher::OnStaying);
}

void RigidPusher::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) t->OnStay.RemoveListener(this, &RigidPusher::OnStaying);
}

void RigidPusher::OnStaying(engine::Collider* other) {
    // The push goes to the body the collider belongs to, so colliders without one, such as fixed
    // scenery, are skipped.
    engine::RigidBody* body = other ? other->AttachedRigidbody() : nullptr;
    if (!body) return;
    // Read at each notification, so turning the direction object, or this one when none is set,
    // turns the push at once. A negative force pushes backwards.
    const engine::vec3 dir = forceForward ? forceForward->transform.Forward() : transform.Forward();
    body->AddForce(dir * force, forceMode);
}

}  // namespace game
