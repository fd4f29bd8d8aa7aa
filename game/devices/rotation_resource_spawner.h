#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/resources/chunk_throw.h"

namespace engine {
class Collider;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

class CustomTrigger;
class ResourceObject;
class RotationSwitch;
class SFXClip;
class SpawnableResource;
class SpawnableScriptableResource;

// Drops a spawnable resource every `spawnAngleThreshold` degrees the switch turns, at most
// `maxCap` of them standing at once. A depleted one frees its place when `canRespawn`; without
// it the spawner stops for good after `maxCap` until ResetSpawnables.
class InteractiveRotationResourceSpawner : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<InteractiveRotationResourceSpawner>& type);

    engine::Ref<RotationSwitch> rotationSwitch;                 // designer-set
    const SFXClip* spawnSFX = nullptr;                          // designer-set
    const SpawnableScriptableResource* resourceToSpawn = nullptr;  // designer-set
    engine::Ref<engine::SceneObject> spawnPosition;             // designer-set
    float spawnRadius = 0;                                      // designer-set, metres
    int maxCap = 3;                                             // designer-set
    float spawnAngleThreshold = 90;                             // designer-set, degrees
    bool canRespawn = true;                                     // designer-set
    engine::Event<> OnCapReached;
    engine::Event<> OnCapAvailable;

    void OnDeltaValueChanged(float delta);
    // Forgets what it spawned and may spawn `maxCap` again.
    void ResetSpawnables();

    bool ReachedCap() const { return reachedCap; }
    int SpawnedCount() const { return curSpawnedResourcesCount; }
    float CurValue() const { return curValue; }
    float CurSpawnThreshold() const { return curSpawnThreshold; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void SpawnResource();
    void OnSpawnedDepleted(ResourceObject* resource);
    void Forget(ResourceObject* resource);

    PoolLink pool;
    bool poolResolved = false;
    bool reachedCap = false;
    float curSpawnThreshold = 0;
    float curValue = 0;
    int curSpawnedResourcesCount = 0;
    uint64_t lastSpawnFrame = ~uint64_t(0);
    std::vector<engine::Ref<ResourceObject>> spawned;  // listened to until depleted
};

// Winds its switch back to the start at `resetSpeed` degrees a second once the player has left
// its sensor for `durationBeforeResetting` seconds; coming back stops it where it is.
class CounterRotationSwitch : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CounterRotationSwitch>& type);

    engine::Ref<RotationSwitch> rotationSwitch;    // designer-set
    engine::Ref<CustomTrigger> playerSensorTrigger;  // designer-set
    float resetSpeed = 90;                         // designer-set, degrees per second
    float durationBeforeResetting = 1;             // designer-set, seconds

    bool IsResetting() const { return IsRunning(resetting); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void OnSensorEnter(engine::Collider* other);
    void OnSensorExit(engine::Collider* other);
    engine::Routine Resetting();

    float minValue = 0;
    float maxValue = 0;
    engine::Ref<engine::SceneObject> handle;
    engine::Ref<engine::RigidBody> body;
    engine::RoutineHandle resetting;
};

}  // namespace game
