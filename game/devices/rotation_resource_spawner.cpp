/*
 * Turns the motion of a RotationSwitch into resource drops, and winds a switch back once its
 * sensor is left. The spawner adds up the size of the reported turns, takes an object from its
 * pool when the sum reaches a moving threshold, and listens to that object until it is depleted.
 * The wind-back component reads the switch's limits, handle and body at start; then a routine,
 * started and stopped by the sensor, lowers the value and turns the handle together.
 */
#include "game/devices/rotation_resource_spawner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/common/custom_trigger.h"
#include "game/common/ostrig_utilities.h"
#include "game/devices/rotation_switch.h"
#include "game/resources/resource.h"
#include "game/resources/resources_pool.h"
#include "game/resources/spawnable_resource.h"

namespace game {

void InteractiveRotationResourceSpawner::Describe(engine::TypeBuilder<InteractiveRotationResourceSpawner>& type) {
    type.Field("rotationSwitch", &InteractiveRotationResourceSpawner::rotationSwitch)
        .Field("spawnSFX", &InteractiveRotationResourceSpawner::spawnSFX)
        .Field("resourceToSpawn", &InteractiveRotationResourceSpawner::resourceToSpawn)
        .Field("spawnPosition", &InteractiveRotationResourceSpawner::spawnPosition)
        .Field("spawnRadius", &InteractiveRotationResourceSpawner::spawnRadius)
        .Field("maxCap", &InteractiveRotationResourceSpawner::maxCap)
        .Field("spawnAngleThreshold", &InteractiveRotationResourceSpawner::spawnAngleThreshold)
        .Field("canRespawn", &InteractiveRotationResourceSpawner::canRespawn)
        .Event("OnCapReached", &InteractiveRotationResourceSpawner::OnCapReached)
        .Event("OnCapAvailable", &InteractiveRotationResourceSpawner::OnCapAvailable)
        .Method("OnDeltaValueChanged", &InteractiveRotationResourceSpawner::OnDeltaValueChanged)
        .Method("ResetSpawnables", &InteractiveRotationResourceSpawner::ResetSpawnables);
}

void InteractiveRotationResourceSpawner::OnEnable() {
    if (RotationSwitch* s = rotationSwitch.Get())
        s->OnDeltaValueChanged.AddListener(this, &InteractiveRotationResourceSpawner::OnDeltaValueChanged);
}

void InteractiveRotationResourceSpawner::OnDisable() {
    if (RotationSwitch* s = rotationSwitch.Get())
        s->OnDeltaValueChanged.RemoveListener(this, &InteractiveRotationResourceSpawner::OnDeltaValueChanged);
}

void InteractiveRotationResourceSpawner::OnStart() {
    if (!poolResolved) {
        pool.Resolve(resourceToSpawn);
        poolResolved = true;
    }
    curValue = 0;
    curSpawnThreshold = spawnAngleThreshold;
}

// Both directions count, since only the size of a turn is added. The cap is tested before the turn
// is counted: with maxCap 3 the third drop raises nothing, the next reported turn raises
// OnCapReached, and turns made while capped add nothing to curValue.
void InteractiveRotationResourceSpawner::OnDeltaValueChanged(float delta) {
    if (reachedCap || !std::isfinite(delta)) return;
    if (curSpawnedResourcesCount >= maxCap) {
        reachedCap = true;
        OnCapReached.Invoke();
        return;
    }
    curValue += std::abs(delta);
    if (curValue < curSpawnThreshold) return;
    // However far the handle went this frame, and whoever else reported it, one drop a frame.
    const uint64_t frame = engine::Time::FrameCount();
    // The sum is kept on this early return, so a threshold reached again in the same frame still
    // gives its drop at the next turn reported in a later one.
    if (frame == lastSpawnFrame) return;
    lastSpawnFrame = frame;
    // Measured from the current sum rather than the old threshold, so a big turn leaves no
    // backlog: with 90 degrees per drop, a jump from 80 to 300 drops once and the next comes at
    // 390.
    curSpawnThreshold = curValue + spawnAngleThreshold;
    SpawnResource();
}

void InteractiveRotationResourceSpawner::SpawnResource() {
    // Levels may bind turns to events that fire before this spawner's start.
    if (!poolResolved) {
        pool.Resolve(resourceToSpawn);
        poolResolved = true;
    }
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && spawnSFX) sfx->PlayClip(spawnSFX);
    Pool* p = pool.Get();
    engine::SceneObject* obj = p ? p->GetOne() : nullptr;
    // Nothing is counted when there is no object to place, but the caller has already moved the
    // threshold, so the next attempt waits for another spawnAngleThreshold degrees.
    if (!obj) return;
    auto* spawnable = obj->GetComponent<SpawnableResource>();
    if (!spawnable) {
        engine::Log::Error("InteractiveRotationResourceSpawner on " + sceneObject.Path() +
                           " took an object without a SpawnableResource from its pool.");
        return;
    }
    spawnable->Respawn();
    const engine::SceneObject* at = spawnPosition.Get();
    const engine::vec3 centre = at ? at->transform.Position() : transform.Position();
    obj->transform.SetPosition(centre + engine::Random::InsideUnitSphere() * spawnRadius);
    spawnable->OnResourceDepleted.AddListener(this, &InteractiveRotationResourceSpawner::OnSpawnedDepleted);
    spawned.emplace_back(spawnable);
    ++curSpawnedResourcesCount;
}

// Ends the link to one drop. The listener has to go because the pool may hand the same object out
// again, and SpawnResource would then add a second one. References whose object is gone are
// cleared in the same pass.
void InteractiveRotationResourceSpawner::Forget(ResourceObject* resource) {
    resource->OnResourceDepleted.RemoveListener(this, &InteractiveRotationResourceSpawner::OnSpawnedDepleted);
    std::erase_if(spawned, [resource](const engine::Ref<ResourceObject>& r) { return !r || r.Get() == resource; });
}

void InteractiveRotationResourceSpawner::OnSpawnedDepleted(ResourceObject* resource) {
    if (!resource) return;
    Forget(resource);
    if (!canRespawn) return;
    curSpawnedResourcesCount = curSpawnedResourcesCount > 0 ? curSpawnedResourcesCount - 1 : 0;
    if (reachedCap) {
        reachedCap = false;
        OnCapAvailable.Invoke();
    }
}

void InteractiveRotationResourceSpawner::ResetSpawnables() {
    // What stands now no longer counts: its depletion must not take a place from the new ones.
    while (!spawned.empty()) {
        // Forget also erases the entry, so each pass shortens the list and the loop ends.
        if (ResourceObject* r = spawned.back().Get()) Forget(r);
        else spawned.pop_back();
    }
    curSpawnedResourcesCount = 0;
    reachedCap = false;
    // Raised even if the cap had not been reached. curValue and the threshold are kept, so a
    // part-made turn still counts towards the next drop.
    OnCapAvailable.Invoke();
}

// ---------------------------------------------------------------------------------------------

void CounterRotationSwitch::Describe(engine::TypeBuilder<CounterRotationSwitch>& type) {
    type.Field("rotationSwitch", &CounterRotationSwitch::rotationSwitch)
        .Field("playerSensorTrigger", &CounterRotationSwitch::playerSensorTrigger)
        .Field("resetSpeed", &CounterRotationSwitch::resetSpeed)
        .Field("durationBeforeResetting", &CounterRotationSwitch::durationBeforeResetting);
}

void CounterRotationSwitch::OnStart() {
    RotationSwitch* s = rotationSwitch.Get();
    if (!s) {
        engine::Log::Warning("CounterRotationSwitch on " + sceneObject.Path() + " has no rotation switch.");
        return;
    }
    minValue = s->GetMinValue();
    maxValue = s->GetMaxValue();
    engine::Transform* h = s->GetRotationHandle();
    handle = h ? &h->Owner() : nullptr;
    body = s->GetRb();
}

void CounterRotationSwitch::OnEnable() {
    if (CustomTrigger* t = playerSensorTrigger.Get()) {
        t->OnEnter.AddListener(this, &CounterRotationSwitch::OnSensorEnter);
        t->OnExit.AddListener(this, &CounterRotationSwitch::OnSensorExit);
    }
}

void CounterRotationSwitch::OnDisable() {
    if (CustomTrigger* t = playerSensorTrigger.Get()) {
        t->OnEnter.RemoveListener(this, &CounterRotationSwitch::OnSensorEnter);
        t->OnExit.RemoveListener(this, &CounterRotationSwitch::OnSensorExit);
    }
}

void CounterRotationSwitch::OnSensorEnter(engine::Collider*) {
    StopRoutine(resetting);
}

void CounterRotationSwitch::OnSensorExit(engine::Collider*) {
    // An earlier wait or wind-back is dropped first, so at most one routine moves the switch and
    // the delay starts afresh.
    StopRoutine(resetting);
    resetting = StartRoutine(Resetting());
}

// Lowers the value and the handle's local y angle by the same step. SetCurValue raises no event;
// listeners follow because RotationSwitch::OnUpdate sees the handle turn.
engine::Routine CounterRotationSwitch::Resetting() {
    co_await OstrigUtilities::GetWaitForSeconds(durationBeforeResetting);
    RotationSwitch* s = rotationSwitch.Get();
    if (!s) co_return;
    if (engine::RigidBody* b = body.Get()) b->SetKinematic(true);
    engine::Log::Info("startValue: " + std::to_string(s->GetCurValue()));
    // A speed of zero or less would never get there: it winds back at once.
    while (resetSpeed > 0 && s->GetCurValue() > minValue) {
        // Limited to what is left so that it lands on minValue: at 90 degrees a second and 0.02
        // seconds a frame the step is 1.8, but with 1 degree left it is 1.
        const float step = std::min(resetSpeed * engine::Time::DeltaTime(), s->GetCurValue() - minValue);
        s->SetCurValue(s->GetCurValue() - step);
        if (engine::SceneObject* h = handle.Get()) {
            engine::vec3 e = h->transform.LocalEulerAngles();
            e.y -= step;
            h->transform.SetLocalEulerAngles(e);
        }
        co_await engine::NextFrame();
        // Fetched again after the wait, since the switch may have been destroyed meanwhile.
        s = rotationSwitch.Get();
        if (!s) co_return;
    }
    if (s->GetCurValue() > minValue) s->SetCurValue(minValue);
    if (engine::SceneObject* h = handle.Get()) {
        engine::vec3 e = h->transform.LocalEulerAngles();
        // minValue doubles as the handle's angle at the start; setting it outright removes any
        // rounding left by the steps.
        e.y = minValue;
        h->transform.SetLocalEulerAngles(e);
    }
    if (engine::RigidBody* b = body.Get()) b->SetKinematic(false);
}

}  // namespace game
