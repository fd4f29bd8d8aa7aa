/*
 * Moves the player into a bonus area and back to a checkpoint through two trigger portals.
 * ShowEntrance opens the way in; entering it starts a teleport under a camera blink, whose
 * callback places the player, gives input back, shows the exit and fires the event. The exit
 * trigger runs the same path the other way. Two flags steer this: playerInsidePortal says which
 * side the player is on or heading for, and teleporting is set until the callback has begun.
 */
#include "game/bonus/daily_bonus_area.h"

#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/camera/camera_rig.h"
#include "game/flow/checkpoint.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource_object.h"

namespace game {
namespace {

// Moves through the rigid body where there is one, and writes the transform directly only without
// it.
void PlacePlayer(engine::vec3 where) {
    RigidPlayerController* player = RigidPlayerController::Instance.Get();
    if (!player) return;
    if (engine::RigidBody* body = player->Body()) {
        // Clears the speed first, so a player who ran or fell into the portal does not carry that
        // motion on at the new place.
        body->SetVelocity(engine::vec3(0));
        body->Teleport(where, player->transform.Rotation());
    } else {
        player->transform.SetPosition(where);
    }
    // The camera's follow point is moved to the same spot, so that it does not stay behind at the
    // old one.
    if (CameraRig* rig = CameraRig::Instance.Get()) rig->WarpCamFollow(where);
}

void SetInput(bool enabled) {
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(enabled);
}

}  // namespace

void DailyBonusArea::Describe(engine::TypeBuilder<DailyBonusArea>& type) {
    type.Field("index_", &DailyBonusArea::index_)
        .Field("areaCheckpoint", &DailyBonusArea::areaCheckpoint)
        .Field("areaSpawnPoint", &DailyBonusArea::areaSpawnPoint)
        .Field("entranceTrigger", &DailyBonusArea::entranceTrigger)
        .Field("exitTrigger", &DailyBonusArea::exitTrigger)
        .Field("entranceGO", &DailyBonusArea::entranceGO)
        .Field("exitGO", &DailyBonusArea::exitGO)
        .Field("resources", &DailyBonusArea::resources)
        .Field("blinkInDuration", &DailyBonusArea::blinkInDuration)
        .Field("blinkOutDuration", &DailyBonusArea::blinkOutDuration)
        .Field("remainInBlinkDuration", &DailyBonusArea::remainInBlinkDuration)
        .Field("portalShowingDuration", &DailyBonusArea::portalShowingDuration)
        .Field("enterPortalSFX", &DailyBonusArea::enterPortalSFX)
        .Event("OnPortalOpen", &DailyBonusArea::OnPortalOpen)
        .Event("OnAreaEnter", &DailyBonusArea::OnAreaEnter)
        .Event("OnAreaExit", &DailyBonusArea::OnAreaExit)
        .Method("ShowEntrance", &DailyBonusArea::ShowEntrance)
        .Method("HideEntrance", &DailyBonusArea::HideEntrance)
        .Method("RefillResources", &DailyBonusArea::RefillResources);
}

// Both portals begin hidden: the entrance waits for ShowEntrance, the exit for a teleport into the
// area.
void DailyBonusArea::OnCreate() {
    if (engine::SceneObject* o = entranceGO.Get()) o->SetActive(false);
    if (engine::SceneObject* o = exitGO.Get()) o->SetActive(false);
}

// Paired with OnDisable, so a disabled area ignores its triggers and enabling it again does not
// subscribe twice.
void DailyBonusArea::OnEnable() {
    if (CustomTrigger* t = entranceTrigger.Get())
        t->OnEnter.AddListener(this, &DailyBonusArea::TeleportToBonusArea);
    if (CustomTrigger* t = exitTrigger.Get())
        t->OnEnter.AddListener(this, &DailyBonusArea::TeleportToCheckPoint);
}

void DailyBonusArea::OnDisable() {
    if (CustomTrigger* t = entranceTrigger.Get())
        t->OnEnter.RemoveListener(this, &DailyBonusArea::TeleportToBonusArea);
    if (CustomTrigger* t = exitTrigger.Get())
        t->OnEnter.RemoveListener(this, &DailyBonusArea::TeleportToCheckPoint);
}

void DailyBonusArea::ShowEntrance() {
    // Fires on each call, even when the entrance then stays hidden because the player is inside or
    // no entrance is set.
    OnPortalOpen.Invoke();
    if (playerInsidePortal) return;
    engine::SceneObject* entrance = entranceGO.Get();
    if (!entrance) return;
    entrance->SetActive(true);
    // A growth still running is stopped first, or two routines would write different scales to the
    // same object.
    StopRoutine(growing);
    growing = StartRoutine(GrowingEntrance());
}

engine::Routine DailyBonusArea::GrowingEntrance() {
    const double start = engine::Time::Now();
    const float duration = portalShowingDuration;
    // Growth is linear: at a duration of 2 s the scale is 0.25 after half a second. A duration of
    // zero or less goes straight to full size.
    while (duration > 0 && engine::Time::Now() - start < duration) {
        engine::SceneObject* entrance = entranceGO.Get();
        if (!entrance) co_return;
        entrance->transform.SetLocalScale(
            engine::vec3(static_cast<float>((engine::Time::Now() - start) / duration)));
        co_await engine::NextFrame();
    }
    // The last frame drawn in the loop falls short of 1, so the full size is set here.
    if (engine::SceneObject* entrance = entranceGO.Get())
        entrance->transform.SetLocalScale(engine::vec3(1));
    growing.Reset();
}

void DailyBonusArea::HideEntrance() {
    // Without this, a growth in progress would go on scaling the hidden entrance.
    StopRoutine(growing);
    if (engine::SceneObject* o = entranceGO.Get()) o->SetActive(false);
}

void DailyBonusArea::RefillResources() {
    for (const auto& r : resources)
        if (ResourceObject* resource = r.Get()) resource->RefillResource();
}

void DailyBonusArea::TeleportToBonusArea(engine::Collider*) {
    // One blink at a time: the portal's volume may report the player again before it is hidden.
    if (playerInsidePortal || teleporting) return;
    Teleport(true);
    // Comes after Teleport has set playerInsidePortal, so a later ShowEntrance cannot open the
    // portal again while the player is inside.
    HideEntrance();
}

void DailyBonusArea::TeleportToCheckPoint(engine::Collider*) {
    // Ignored unless the player came in through the entrance, and while a blink is still waiting
    // for its callback.
    if (!playerInsidePortal || teleporting) return;
    Teleport(false);
}

void DailyBonusArea::Teleport(bool inside) {
    // Set when the blink starts, not on arrival, so both trigger handlers judge by where the
    // player is heading.
    playerInsidePortal = inside;
    teleporting = true;
    if (SFXManager* sfx = SFXManager::Instance.Get()) sfx->PlayClip(enterPortalSFX);
    SetInput(false);
    // The blink may run the callback later, when this component may be gone, so it captures a
    // reference to look up instead of a bare pointer.
    engine::Ref<DailyBonusArea> self(this);
    auto covered = [self, inside] {
        DailyBonusArea* area = self.Get();
        if (!area) return;
        // Cleared before the player is placed and the events fire, so a trigger reported from here
        // on is judged by playerInsidePortal alone.
        area->teleporting = false;
        if (inside) {
            // With no spawn point, or no checkpoint on the way out, the player stays put, but the
            // exit and the events are still handled.
            if (engine::SceneObject* spawn = area->areaSpawnPoint.Get())
                PlacePlayer(spawn->transform.Position());
        } else if (Checkpoint* checkpoint = area->areaCheckpoint.Get()) {
            PlacePlayer(checkpoint->GetCheckpointPosition());
        }
        SetInput(true);
        // The exit is active only while the player is inside; on the way back the same line hides
        // it.
        if (engine::SceneObject* exit = area->exitGO.Get()) exit->SetActive(inside);
        if (inside)
            area->OnAreaEnter.Invoke();
        else
            area->OnAreaExit.Invoke();
    };
    // Without a camera rig there is no blink to wait for, so the callback runs at once and the
    // whole move is done before Teleport returns.
    if (CameraRig* rig = CameraRig::Instance.Get())
        rig->Blink(blinkInDuration, blinkOutDuration, remainInBlinkDuration, covered);
    else
        covered();
}

}  // namespace game
