/*
 * Turns a harvested amount into flying chunks and shakes the model being vacuumed. PoolLink looks
 * a pool up once, and the pool it yields goes to ThrowChunks or SprayChunks, which take chunks,
 * stamp them with their kind, place them and hand them to the vacuum collector. The shaking runs
 * apart from this, as a routine on the owner component that ModelJitter starts and stops.
 */
#include "game/resources/chunk_throw.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/audio/sfx_manager.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resources_pool.h"
#include "game/vacuum/vacuum_collector.h"

namespace game {
namespace {

// Sets a taken chunk flying: physics on, an upward impulse, a spin of random sign, and the
// vacuum told to pull it in.
void Launch(ResourceChunk& chunk, float chunksSpawnForce, float torque) {
    if (engine::RigidBody* rb = chunk.GetRigidBody()) {
        // The body must leave its kinematic state before the impulses below, because a kinematic
        // body does not respond to forces.
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->AddForce(engine::axis::Up * chunksSpawnForce, engine::ForceMode::Impulse);
        // One sign serves all three axes, so a torque of 2 gives either (2, 2, 2) or (-2, -2, -2):
        // the same diagonal axis, turned one way or the other.
        const float sign = engine::Random::Range(0, 2) == 0 ? 1.0f : -1.0f;
        rb->AddRelativeTorque(engine::vec3(1.0f) * (torque * sign), engine::ForceMode::Impulse);
    }
    if (VacuumCollector* collector = VacuumCollector::Instance.Get()) collector->CollectChunk(&chunk);
}

}  // namespace

// Both overloads overwrite both fields, so resolving again replaces the earlier link. Without a
// registry the pool is null, which the throwing functions accept as nothing to do.
void PoolLink::Resolve(const Resource* kind) {
    registry = ResourcesPool::Instance;
    pool = registry ? registry->GetResourcePool(kind) : nullptr;
}

void PoolLink::Resolve(const SpawnableScriptableResource* spawnable) {
    registry = ResourcesPool::Instance;
    pool = registry ? registry->GetResourcePool(spawnable) : nullptr;
}

Pool* PoolLink::Get() const { return registry ? pool : nullptr; }

void ThrowChunks(Pool* pool, const Resource* kind, int count, engine::SceneObject& model,
                 float chunksSpawnForce, float torque, std::vector<engine::SceneObject*>& scratch) {
    if (!pool || count <= 0) return;
    pool->Get(count, scratch);
    const engine::vec3 position = model.transform.Position();
    const engine::quat rotation = model.transform.Rotation();
    for (engine::SceneObject* obj : scratch) {
        auto* chunk = obj->GetComponent<ResourceChunk>();
        if (!chunk) continue;
        // Comes before the scaling below, since Initialize may restore the template's scale and
        // would undo the size taken from the model.
        chunk->Initialize(kind);
        // Through the model and back out, so the chunk takes the model's world scale.
        obj->transform.SetParent(&model.transform, false);
        obj->transform.SetLocalScale(engine::vec3(1.0f));
        // Keeps the world scale while detaching: under a model of world scale 2, local scale 1
        // leaves the chunk at world scale 2.
        obj->transform.SetParent(nullptr, true);
        obj->transform.SetPositionAndRotation(position, rotation);
        Launch(*chunk, chunksSpawnForce, torque);
    }
    // Emptied but not freed, so the list's capacity serves the next throw and no chunk pointers
    // linger in it.
    scratch.clear();
}

void SprayChunks(Pool* pool, const Resource* kind, int count, engine::vec3 centre, float radius,
                 float chunksSpawnForce, float torque, std::vector<engine::SceneObject*>& scratch) {
    if (!pool || count <= 0) return;
    pool->Get(count, scratch);
    for (engine::SceneObject* obj : scratch) {
        auto* chunk = obj->GetComponent<ResourceChunk>();
        if (!chunk) continue;
        // No scaling follows here, so a chunk with useInitialScale set flies at its template's
        // scale.
        chunk->Initialize(kind);
        // The collector takes chunks free of any parent; the pool holder sits at the origin, so
        // leaving it moves nothing.
        obj->transform.SetParent(nullptr, true);
        obj->transform.SetPosition(centre + engine::Random::InsideUnitSphere() * radius);
        Launch(*chunk, chunksSpawnForce, torque);
    }
    scratch.clear();
}

void ModelJitter::Start(engine::Component& owner, engine::SceneObject* model, bool useVibration,
                        const float& vibrationPower) {
    if (!useVibration) return;
    // Set even if no routine can start below, so IsVibrating tells that shaking was asked for, not
    // that the model moves.
    vibrating = true;
    owner.StopRoutine(routine);
    if (!model || !owner.sceneObject.ActiveInHierarchy()) return;
    routine = owner.StartRoutine(Vibrating(model, &vibrationPower));
}

void ModelJitter::Stop(engine::Component& owner, engine::SceneObject* model,
                       engine::vec3 restPosition, bool useVibration) {
    if (!useVibration) return;
    vibrating = false;
    if (model) model->transform.SetLocalPosition(restPosition);
    owner.StopRoutine(routine);
}

// The power is read through the pointer on every frame, so a change shows at once; the pointed-to
// value must outlive the routine. Offsets are added to the place held at the start, never to the
// last offset, so the model cannot drift: a power of 0.1 keeps it within 0.1 on x and y.
engine::Routine ModelJitter::Vibrating(engine::Ref<engine::SceneObject> model, const float* power) {
    const engine::SceneObject* start = model.Get();
    if (!start) co_return;
    const engine::vec3 origin = start->transform.LocalPosition();
    while (vibrating) {
        engine::SceneObject* m = model.Get();
        if (!m) co_return;
        m->transform.SetLocalPosition(origin + engine::vec3(engine::Random::Range(-1.0f, 1.0f) * *power,
                                                            engine::Random::Range(-1.0f, 1.0f) * *power,
                                                            0.0f));
        co_await engine::NextFrame();
    }
}

void PlayDepletion(engine::ParticleSystem* vfx, const SFXClip* sfx) {
    if (vfx) vfx->Play();
    if (SFXManager* manager = SFXManager::Instance.Get(); manager && sfx) manager->PlayClip(sfx);
}

}  // namespace game
