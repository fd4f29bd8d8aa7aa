/*
 * Moves an area between locked, unlocked and discovered by setting two flags and switching its
 * ground, triggers and canvas on or off. OnStart chooses the state at load; later, completion
 * calls DiscoverArea, whose routine grows the ground and calls OpenFollowers, so that opening
 * passes from area to area along the chain. UnlockArea acts only on an area that LockArea has
 * locked, so a lock must come first.
 */
#include "game/construction/area.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {
namespace {

void SetActive(const engine::Ref<engine::SceneObject>& obj, bool active) {
    if (engine::SceneObject* o = obj.Get()) o->SetActive(active);
}

void SetTriggerActive(const engine::Ref<CustomTrigger>& trigger, bool active) {
    if (CustomTrigger* t = trigger.Get()) t->sceneObject.SetActive(active);
}

}  // namespace

void Area::Describe(engine::TypeBuilder<Area>& type) {
    type.Base<ResourceConsumer>()
        .Field("nextAreasToUnlock", &Area::nextAreasToUnlock)
        .Field("nextAreasToDiscover", &Area::nextAreasToDiscover)
        .Field("objectsToDisableOnDiscover", &Area::objectsToDisableOnDiscover)
        .Field("groundHolder", &Area::groundHolder)
        .Field("requirementsCanvas", &Area::requirementsCanvas)
        .Field("unlockedAtStart", &Area::unlockedAtStart)
        .Field("lockedAtStart", &Area::lockedAtStart)
        .Field("unlockDuration", &Area::unlockDuration)
        .Field("unlockMotionType", &Area::unlockMotionType)
        .Method("DiscoverArea", &Area::DiscoverArea)
        .Method("UnlockArea", &Area::UnlockArea)
        .Method("LockArea", &Area::LockArea);
}

void Area::OnStart() {
    ResourceConsumer::OnStart();
    if (IsFullyConsumed()) {
        // Locked first, so that the discovery below can open them.
        for (auto& next : nextAreasToUnlock)
            if (Area* a = next.Get()) a->LockArea();
        DiscoverArea(true);
    } else if (unlockedAtStart) {
        // UnlockArea returns at once unless isLocked is set, so the area is locked here just to be
        // opened below.
        LockArea();
        for (auto& next : nextAreasToUnlock)
            if (Area* a = next.Get()) a->LockArea();
        UnlockArea(false);
    } else if (lockedAtStart) {
        LockArea();
        for (auto& next : nextAreasToUnlock)
            if (Area* a = next.Get()) a->LockArea();
    }
}

void Area::OnConsumtionComplete() {
    ResourceConsumer::OnConsumtionComplete();
    DiscoverArea(false);
}

void Area::LockArea() {
    if (isLocked || IsFullyConsumed()) return;
    // Set before the recursion below, so links that loop back (A to B to A) end at an area that is
    // already locked.
    isLocked = true;
    isDiscovered = false;
    SetActive(groundHolder, false);
    HideDeliveryPoint();
    for (auto& next : nextAreasToUnlock)
        if (Area* a = next.Get()) a->LockArea();
}

void Area::UnlockArea(bool /*instant*/) {
    // An area that was never locked, or is complete, keeps its delivery point as it is.
    if (!isLocked || IsFullyConsumed()) return;
    isLocked = false;
    SetTriggerActive(consumptionTrigger, true);
    SetTriggerActive(panelTrigger, true);
    SetActive(requirementsCanvas, true);
}

void Area::DiscoverArea(bool instant) {
    if (isDiscovered) return;
    isLocked = false;
    // Set before any follower is opened, so areas that discover each other do not recurse forever.
    isDiscovered = true;
    SetActive(groundHolder, true);
    if (instant) {
        HideDeliveryPoint();
        OpenFollowers(true);
        return;
    }
    // A lock in mid-growth lets the area be discovered again; ending the earlier growth keeps two
    // routines from scaling the same ground.
    StopRoutine(discovering);
    discovering = StartRoutine(DiscoveringArea());
}

void Area::HideDeliveryPoint() {
    SetTriggerActive(consumptionTrigger, false);
    SetTriggerActive(panelTrigger, false);
    SetActive(requirementsCanvas, false);
}

void Area::OpenFollowers(bool instant) {
    for (auto& next : nextAreasToUnlock)
        if (Area* a = next.Get()) a->UnlockArea(instant);
    for (auto& next : nextAreasToDiscover)
        if (Area* a = next.Get()) a->DiscoverArea(instant);
    for (auto& obj : objectsToDisableOnDiscover) SetActive(obj, false);
}

engine::Routine Area::DiscoveringArea() {
    HideDeliveryPoint();
    // Width and depth stay at full size; the height alone grows, from 0.1 to 1.
    const engine::vec3 from{1.0f, groundStartHeight, 1.0f};
    const engine::vec3 to{1.0f};
    engine::SceneObject* ground = groundHolder.Get();
    if (ground) ground->transform.SetLocalScale(from);
    const double start = engine::Time::Now();
    bool followersOpened = false;
    for (;;) {
        const double now = engine::Time::Now();
        // With a duration of 0 this ends the loop on its first pass, before the division below
        // could divide by zero.
        if (now >= start + unlockDuration) break;
        // With a duration of 4 the followers open on the first frame at or after 1 second; the
        // flag keeps later frames from opening them again.
        if (!followersOpened && now >= start + 0.25 * unlockDuration) {
            followersOpened = true;
            OpenFollowers(false);
        }
        const float e = unlockMotionType.Evaluate(static_cast<float>((now - start) / unlockDuration));
        // The Ref is read anew after each wait, so no pointer is kept across frames. An eased
        // value of 0.5 gives a height of 0.1 + 0.9 * 0.5 = 0.55.
        if ((ground = groundHolder.Get())) ground->transform.SetLocalScale(from + (to - from) * e);
        co_await engine::NextFrame();
    }
    // The loop ends before the curve is evaluated at 1, so the exact full size is set here.
    if ((ground = groundHolder.Get())) ground->transform.SetLocalScale(to);
    // A growth shorter than a frame (the default duration is 0) never sees its quarter point;
    // the next areas must open all the same.
    if (!followersOpened) OpenFollowers(false);
    discovering.Reset();
}

}  // namespace game
