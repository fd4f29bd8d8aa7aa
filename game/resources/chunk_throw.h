#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "game/resources/resource.h"

namespace game {

struct Pool;
class ResourcesPool;
class SFXClip;

// The chunk pool of one kind as a resource object sees it: resolved once at its start, and
// read as empty once the pool registry is gone (a level unload), never as a dangling pointer.
class PoolLink {
public:
    // Logs (through the registry) when the kind or description has no pool.
    void Resolve(const Resource* kind);
    void Resolve(const SpawnableScriptableResource* spawnable);
    Pool* Get() const;

private:
    engine::Ref<ResourcesPool> registry;
    Pool* pool = nullptr;
};

// The picture of a harvest: `count` chunks of `kind` taken from `pool`, thrown up from `model`
// with an upward impulse and a spin, and handed to the vacuum collector. `scratch` is the
// caller's reusable list, so a warm throw allocates nothing.
// The depletion effect of the hand-placed resources: particles if set, then the sound.
void PlayDepletion(engine::ParticleSystem* vfx, const SFXClip* sfx);

void ThrowChunks(Pool* pool, const Resource* kind, int count, engine::SceneObject& model,
                 float chunksSpawnForce, float torque, std::vector<engine::SceneObject*>& scratch);

// The same for a spray from a point: each chunk at a random point of the sphere of `radius`
// around `centre`, its rotation left as it is.
void SprayChunks(Pool* pool, const Resource* kind, int count, engine::vec3 centre, float radius,
                 float chunksSpawnForce, float torque, std::vector<engine::SceneObject*>& scratch);

// Shakes a model in its own plane (never in depth) while the vacuum is on it.
class ModelJitter {
public:
    // Nothing unless `useVibration`; restarts the shaking of `model` around its current place.
    void Start(engine::Component& owner, engine::SceneObject* model, bool useVibration,
               const float& vibrationPower);
    // Nothing unless `useVibration`; puts `model` back at `restPosition`.
    void Stop(engine::Component& owner, engine::SceneObject* model, engine::vec3 restPosition,
              bool useVibration);
    bool IsVibrating() const { return vibrating; }

private:
    engine::Routine Vibrating(engine::Ref<engine::SceneObject> model, const float* power);

    engine::RoutineHandle routine;
    bool vibrating = false;
};

}  // namespace game
