/*
 * Moves resource chunks between the world and a tank on the vacuum, with one coroutine per moving
 * chunk. CollectChunk starts a pull that waits, flies the chunk to the mouth and drops it into the
 * tank list. SpitChunk takes a chunk of the kind off that list, then launches a pooled one that
 * flies free before it homes in on the target. The tank list and the counts per kind change
 * together, while pulls and flights record the running coroutines so that OnDisable can settle
 * those cut short.
 */
#include "game/vacuum/vacuum_collector.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"
#include "game/common/ostrig_utilities.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resources_pool.h"

namespace game {

using engine::vec3;

namespace {

// A chunk still usable: not destroyed, not waiting for teardown (a pool clearing marks them).
ResourceChunk* Alive(const engine::Ref<ResourceChunk>& ref) {
    ResourceChunk* c = ref.Get();
    return c && !c->IsDestroyed() && !c->sceneObject.IsDestroyed() ? c : nullptr;
}

float Progress(double start, float duration) {
    // 0.1 seconds into a duration of 0.25 gives 0.4. The result can pass 1, and the callers' loops
    // test for a positive duration before they get here, which keeps the division away from zero.
    return static_cast<float>(engine::Time::Now() - start) / duration;
}

}  // namespace

void VacuumCollector::Describe(engine::TypeBuilder<VacuumCollector>& type) {
    type.Field("collectionPoint", &VacuumCollector::collectionPoint)
        .Field("spittingPoint", &VacuumCollector::spittingPoint)
        .Field("vacuumParent", &VacuumCollector::vacuumParent)
        .Field("sfxCooldown", &VacuumCollector::sfxCooldown)
        .Field("maxCapacity", &VacuumCollector::maxCapacity)
        .Field("durationBeforeCollecting", &VacuumCollector::durationBeforeCollecting)
        .Field("durationToCollectionPoint", &VacuumCollector::durationToCollectionPoint)
        .Field("spitInsideVacuumForce", &VacuumCollector::spitInsideVacuumForce)
        .Field("suckingChunkSFX", &VacuumCollector::suckingChunkSFX)
        .Field("durationAfterSpitting", &VacuumCollector::durationAfterSpitting)
        .Field("durationToSpitPoint", &VacuumCollector::durationToSpitPoint)
        .Field("spitOutsideVacuumForce", &VacuumCollector::spitOutsideVacuumForce)
        .Field("spitOutsideVacuumTorque", &VacuumCollector::spitOutsideVacuumTorque)
        .Field("maxSpitCount", &VacuumCollector::maxSpitCount)
        .Field("spittedChunkLayer", &VacuumCollector::spittedChunkLayer)
        .Field("spitTransforms", &VacuumCollector::spitTransforms)
        .Field("spittingChunkSFX", &VacuumCollector::spittingChunkSFX);
}

void VacuumCollector::OnCreate() {
    Instance = this;
    // AddToTank pushes before it evicts, so a capacity of 30 briefly holds 31. A negative capacity
    // is clamped first, because the cast would turn it into a huge size.
    chunksList.reserve(static_cast<size_t>(std::max(0, maxCapacity)) + 1);
    inVacuumResources.reserve(8);
    flights.reserve(static_cast<size_t>(std::max(0, maxSpitCount)));
    pulls.reserve(64);
}

void VacuumCollector::OnStart() {
    sfxManager = SFXManager::Instance;
    if (spittedChunkLayer < 0 || spittedChunkLayer > 31) {
        engine::Log::Warning("VacuumCollector on " + sceneObject.Path() + ": spittedChunkLayer " +
                             std::to_string(spittedChunkLayer) + " is not a layer; 16 is used.");
        spittedChunkLayer = 16;
    }
    // This only warns. The fallbacks are chosen again at each use, so a reference that goes empty
    // later is covered as well.
    std::string missing;
    if (!collectionPoint) missing += " collectionPoint";
    if (!spittingPoint) missing += " spittingPoint";
    if (!vacuumParent) missing += " vacuumParent";
    if (!missing.empty())
        engine::Log::Warning("VacuumCollector on " + sceneObject.Path() + " is missing" + missing +
                             "; its own object stands in.");
}

void VacuumCollector::OnDestroy() {
    // A collector created later has overwritten Instance, and must not be unregistered when an
    // older one goes.
    if (Instance.Get() == this) Instance.Reset();
}

void VacuumCollector::OnDisable() {
    // Deactivation ends the routines without their last step: settle what they owned, so the
    // in-flight count, the sound flag and the chunks stay right when the vacuum comes back. A
    // vacuum being destroyed goes with its level, and the pools are cleared with it.
    if (!IsRunning(coolingDown)) sfxOnCooldown = false;
    const bool keepChunks = !IsDestroyed();
    // Walking backward keeps the indices still to be visited valid when an element is erased.
    for (size_t i = flights.size(); i-- > 0;) {
        Flight& f = flights[i];
        if (IsRunning(f.routine)) continue;
        if (ResourceChunk* c = Alive(f.chunk); c && keepChunks) {
            ReleaseChunk(*c);
            // The chunk was moved to spittedChunkLayer for its flight. Without this the pool would
            // hand it out again on that layer.
            c->sceneObject.SetLayer(f.layer);
        }
        flights.erase(flights.begin() + static_cast<std::ptrdiff_t>(i));
        --curSpittedChunksCount;
    }
    for (size_t i = pulls.size(); i-- > 0;) {
        Pull& p = pulls[i];
        if (IsRunning(p.routine)) continue;
        // A pull never changes the layer, so releasing the chunk is enough.
        if (ResourceChunk* c = Alive(p.chunk); c && keepChunks) ReleaseChunk(*c);
        pulls.erase(pulls.begin() + static_cast<std::ptrdiff_t>(i));
    }
    curSpittedChunksCount = std::max(0, curSpittedChunksCount);
}

// ---------------------------------------------------------------------------------------------
// The tank

const std::vector<VacuumCollector::TankChunk>& VacuumCollector::ChunksList() {
    // Callers get a reference to the live list, not a copy, so later collecting or spitting
    // changes what they hold.
    DropDestroyedChunks();
    return chunksList;
}

const std::vector<VacuumCollector::KindCount>& VacuumCollector::InVacuumResources() {
    DropDestroyedChunks();
    return inVacuumResources;
}

int VacuumCollector::InVacuumCount(const Resource* resource) {
    DropDestroyedChunks();
    for (const KindCount& k : inVacuumResources)
        if (k.resource == resource) return k.count;
    return 0;
}

// Keeps the rule that a listed kind has a count above zero. Taking 1 from a count of 1 erases the
// entry, a positive delta adds an unknown kind, and a negative delta for an unknown kind does
// nothing.
void VacuumCollector::ChangeCount(const Resource* resource, int delta) {
    for (size_t i = 0; i < inVacuumResources.size(); ++i) {
        KindCount& k = inVacuumResources[i];
        if (k.resource != resource) continue;
        k.count += delta;
        if (k.count <= 0) inVacuumResources.erase(inVacuumResources.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    if (delta > 0) inVacuumResources.push_back({resource, delta});
}

void VacuumCollector::DropDestroyedChunks() {
    for (size_t i = chunksList.size(); i-- > 0;)
        if (!Alive(chunksList[i].chunk)) RemoveFromTank(i);
}

void VacuumCollector::RemoveFromTank(size_t index) {
    // The count is lowered through the resource stored in the entry, because the chunk itself may
    // be gone. It has to happen before the erase, which removes that resource.
    ChangeCount(chunksList[index].resource, -1);
    chunksList.erase(chunksList.begin() + static_cast<std::ptrdiff_t>(index));
}

void VacuumCollector::AddToTank(ResourceChunk& chunk) {
    DropDestroyedChunks();
    chunksList.push_back({&chunk, chunk.GetResource()});
    ChangeCount(chunk.GetResource(), 1);
    // New chunks go to the back and the front is evicted, so the 31st chunk in a tank of 30 pushes
    // out the oldest. With a capacity of 0 the chunk just added is released at once.
    while (chunksList.size() > static_cast<size_t>(std::max(0, maxCapacity))) {
        // The pointer is taken before RemoveFromTank erases the entry that holds it.
        ResourceChunk* oldest = chunksList.front().chunk.Get();
        RemoveFromTank(0);
        if (oldest) ReleaseChunk(*oldest);
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

engine::SceneObject& VacuumCollector::Tank() {
    engine::SceneObject* tank = vacuumParent.Get();
    return tank && !tank->IsDestroyed() ? *tank : sceneObject;
}

vec3 VacuumCollector::MouthPosition() const {
    if (engine::SceneObject* mouth = collectionPoint.Get()) return mouth->transform.Position();
    return transform.Position();
}

vec3 VacuumCollector::LaunchDirection() {
    if (!spitTransforms.empty()) {
        // The pick is used as an index, so it relies on Range leaving out its upper bound: three
        // entries give 0 to 2. If the picked entry is empty, no other is tried and the mouth's
        // forward is used.
        const int pick = engine::Random::Range(0, static_cast<int>(spitTransforms.size()));
        if (engine::SceneObject* o = spitTransforms[static_cast<size_t>(pick)].Get())
            return o->transform.Forward();
    }
    if (!warnedNoSpitTransforms) {
        warnedNoSpitTransforms = true;
        engine::Log::Warning("VacuumCollector on " + sceneObject.Path() +
                             " has no launch direction in spitTransforms; chunks leave along the "
                             "mouth's forward.");
    }
    if (engine::SceneObject* mouth = collectionPoint.Get()) return mouth->transform.Forward();
    return transform.Forward();
}

Pool* VacuumCollector::PoolFor(const Resource* resource) {
    ResourcesPool* registry = ResourcesPool::Instance.Get();
    // Without a registry the error is logged once and null is returned. SpitChunk then stops
    // before touching the tank, and ReleaseChunk merely deactivates the chunk.
    if (!registry || registry->IsDestroyed()) {
        if (!warnedNoRegistry)
            engine::Log::Error("VacuumCollector on " + sceneObject.Path() +
                               ": there is no ResourcesPool; chunks are not moved.");
        warnedNoRegistry = true;
        return nullptr;
    }
    return registry->GetResourcePool(resource);
}

void VacuumCollector::ReleaseChunk(ResourceChunk& chunk) {
    if (Pool* pool = PoolFor(chunk.GetResource())) pool->Release(&chunk.sceneObject);
    else chunk.sceneObject.SetActive(false);
}

void VacuumCollector::PlayVacuumSfx(const SFXClip* clip) {
    // Sucking and spitting share this one flag, so a sound that falls within sfxCooldown of either
    // kind is dropped, not delayed.
    if (sfxOnCooldown) return;
    sfxOnCooldown = true;
    if (!sfxManager) sfxManager = SFXManager::Instance;
    if (SFXManager* sfx = sfxManager.Get()) sfx->PlayClip(clip);
    StopRoutine(coolingDown);
    coolingDown = StartRoutine(CoolingDownSfx());
}

engine::Routine VacuumCollector::CoolingDownSfx() {
    co_await OstrigUtilities::GetWaitForSeconds(sfxCooldown);
    sfxOnCooldown = false;
}

void VacuumCollector::EndPull(const engine::Ref<ResourceChunk>& chunk) {
    const ResourceChunk* c = chunk.Get();
    std::erase_if(pulls, [c](const Pull& p) { return !p.chunk || p.chunk.Get() == c; });
}

// Removes at most one flight and lowers the count with it, which keeps the count equal to the
// number of flights. The entry is copied to out before the erase, so the caller can still read the
// layer.
bool VacuumCollector::EndFlight(const engine::Ref<ResourceChunk>& chunk, Flight* out) {
    const ResourceChunk* c = chunk.Get();
    for (size_t i = 0; i < flights.size(); ++i) {
        if (flights[i].chunk.Get() != c) continue;
        if (out) *out = flights[i];
        flights.erase(flights.begin() + static_cast<std::ptrdiff_t>(i));
        --curSpittedChunksCount;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Collecting

void VacuumCollector::CollectChunk(ResourceChunk* chunk) {
    if (!chunk || chunk->IsDestroyed() || chunk->IsCollected()) return;
    chunk->Collect();
    // An inactive vacuum cannot run the pull, so the chunk goes straight back to its pool and
    // never enters the tank.
    if (!sceneObject.ActiveInHierarchy() || IsDestroyed()) {
        ReleaseChunk(*chunk);
        return;
    }
    // The entry is added before the coroutine starts and receives its handle afterwards. A pull
    // that ended inside StartRoutine would thus find its entry to remove, and the search below
    // would simply find nothing.
    pulls.push_back({chunk, {}});
    const engine::RoutineHandle handle = StartRoutine(CollectingChunk(chunk));
    for (size_t i = pulls.size(); i-- > 0;)
        if (pulls[i].chunk.Get() == chunk) {
            pulls[i].routine = handle;
            break;
        }
}

// Runs in three stages: a random wait, a flight to the mouth, then the drop into the tank. It
// holds a Ref because the chunk can be destroyed during any wait, and each early end has to call
// EndPull.
engine::Routine VacuumCollector::CollectingChunk(engine::Ref<ResourceChunk> ref) {
    // Meanwhile the chunk keeps flying from the harvest.
    co_await engine::Wait(engine::Random::Range(durationBeforeCollecting.x, durationBeforeCollecting.y));
    ResourceChunk* chunk = Alive(ref);
    if (!chunk) {
        EndPull(ref);
        co_return;
    }
    chunk->transform.SetParent(nullptr, true);
    // While kinematic, the body is not moved by physics, which would otherwise fight the positions
    // set each frame.
    if (engine::RigidBody* rb = chunk->GetRigidBody()) rb->SetKinematic(true);
    const vec3 startPosition = chunk->transform.Position();
    const vec3 startScale = chunk->transform.LocalScale();
    const vec3 targetScale = chunk->GetInsideVacuumScale();
    const double start = engine::Time::Now();
    for (float t = 0; t < 1.0f && durationToCollectionPoint > 0;
         t = Progress(start, durationToCollectionPoint)) {
        // The mouth is read again each frame, so a moving vacuum is followed. At t = 0.4 the chunk
        // is 40% of the way from its fixed start to where the mouth is now.
        chunk->transform.SetPosition(glm::mix(startPosition, MouthPosition(), t));
        chunk->transform.SetLocalScale(glm::mix(startScale, targetScale, t));
        co_await engine::NextFrame();
        // The pointer from before the wait may be stale, so it is looked up again before anything
        // uses it.
        chunk = Alive(ref);
        if (!chunk) {
            EndPull(ref);
            co_return;
        }
    }

    // Into the tank: it tumbles there under physics and moves with it.
    engine::SceneObject& tank = Tank();
    engine::SceneObject* drop = spittingPoint.Get();
    const vec3 dropPosition = drop ? drop->transform.Position() : tank.transform.Position();
    const vec3 dropDirection = drop ? drop->transform.Forward() : tank.transform.Forward();
    chunk->transform.SetParent(&tank.transform, false);
    // The drop point is in world space while the chunk is now a child of the tank, hence the
    // conversion.
    chunk->transform.SetLocalPosition(tank.transform.InverseTransformPoint(dropPosition));
    // The flight stops short of t = 1, or is skipped for a zero duration, so the final scale is
    // set here.
    chunk->transform.SetLocalScale(targetScale);
    if (engine::Collider* collider = chunk->GetCollider()) collider->SetTrigger(false);
    if (engine::RigidBody* rb = chunk->GetRigidBody()) {
        // Kinematic bodies ignore forces, so this must come before AddForce.
        rb->SetKinematic(false);
        rb->SetUseGravity(false);
        rb->AddForce(dropDirection * spitInsideVacuumForce, engine::ForceMode::Impulse);
    }
    PlayVacuumSfx(suckingChunkSFX);
    // The chunk leaves pulls before it enters the tank. If it were in both, OnDisable could
    // release a chunk that the tank still lists.
    EndPull(ref);
    AddToTank(*chunk);
}

// ---------------------------------------------------------------------------------------------
// Spitting

void VacuumCollector::SpitChunk(const Resource* chunkResourceType, engine::SceneObject* target) {
    Pool* pool = PoolFor(chunkResourceType);
    if (!pool) return;
    DropDestroyedChunks();
    // The tank loses one chunk of the kind even when none can fly.
    for (size_t i = 0; i < chunksList.size(); ++i) {
        if (chunksList[i].resource != chunkResourceType) continue;
        ResourceChunk* inTank = chunksList[i].chunk.Get();
        RemoveFromTank(i);
        if (inTank) ReleaseChunk(*inTank);
        break;
    }
    // The limit is tested after the tank has given up its chunk: with 20 in flight, a further call
    // still shrinks the tank but launches nothing.
    if (curSpittedChunksCount >= maxSpitCount) return;
    if (!sceneObject.ActiveInHierarchy() || IsDestroyed()) return;

    engine::SceneObject* obj = pool->GetOne();
    if (!obj) return;
    ResourceChunk* chunk = obj->GetComponent<ResourceChunk>();
    if (!chunk) {
        engine::Log::Error("VacuumCollector: the chunk pool of " +
                           (chunkResourceType ? chunkResourceType->Id() : std::string("(none)")) +
                           " hands out objects without a ResourceChunk.");
        // The object was already taken from the pool, so it is handed back before giving up.
        pool->Release(obj);
        return;
    }
    // The pool's layer is kept in the Flight entry, to be restored when the flight ends or is cut
    // short.
    const int layer = obj->Layer();
    obj->SetLayer(spittedChunkLayer);
    chunk->Initialize(chunkResourceType);
    obj->transform.SetParent(nullptr, true);
    obj->transform.SetLocalScale(chunk->GetInsideVacuumScale());
    obj->transform.SetPosition(MouthPosition());
    const vec3 launch = LaunchDirection();
    if (engine::RigidBody* rb = chunk->GetRigidBody()) {
        // A pull turns gravity off and a finished flight leaves the body kinematic, so a reused
        // chunk needs both set before the impulses.
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->AddForce(launch * spitOutsideVacuumForce, engine::ForceMode::Impulse);
        // A coin flip spins the chunk one way or the other; the sign applies to all three axes
        // together.
        const float sign = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
        rb->AddRelativeTorque(vec3(1.0f) * (spitOutsideVacuumTorque * sign),
                              engine::ForceMode::Impulse);
    }
    PlayVacuumSfx(spittingChunkSFX);

    // Count and entry are both in place before the coroutine starts, since EndFlight removes the
    // two together.
    ++curSpittedChunksCount;
    flights.push_back({chunk, chunkResourceType, layer, {}});
    const engine::RoutineHandle handle = StartRoutine(MovingChunkToTarget(chunk, target));
    for (Flight& f : flights)
        if (f.chunk.Get() == chunk) f.routine = handle;
}

engine::Routine VacuumCollector::MovingChunkToTarget(engine::Ref<ResourceChunk> ref,
                                                     engine::Ref<engine::SceneObject> target) {
    ResourceChunk* chunk = Alive(ref);
    const float freeTime = engine::Random::Range(durationAfterSpitting.x, durationAfterSpitting.y);
    const vec3 spitStartScale = chunk->transform.LocalScale();
    const vec3 spittingScale = chunk->GetSpittingScale();
    double start = engine::Time::Now();
    // In this first stage physics carries the chunk and only the scale is driven, from its size in
    // the tank to its spitting size. A free time of 0 skips the stage.
    for (float t = 0; t < 1.0f && freeTime > 0; t = Progress(start, freeTime)) {
        chunk->transform.SetLocalScale(glm::mix(spitStartScale, spittingScale, t));
        co_await engine::NextFrame();
        chunk = Alive(ref);
        if (!chunk) {
            EndFlight(ref);
            co_return;
        }
    }

    chunk->transform.SetLocalScale(spittingScale);
    chunk->transform.SetParent(nullptr, true);
    // From here the coroutine sets the position itself, so physics has to let go of the body.
    if (engine::RigidBody* rb = chunk->GetRigidBody()) rb->SetKinematic(true);
    const vec3 startPosition = chunk->transform.Position();
    const vec3 startScale = chunk->transform.LocalScale();
    const vec3 targetScale = chunk->GetInsideVacuumScale();
    // A moving target is followed; one that goes away leaves its last position as the goal.
    vec3 goal = startPosition;
    start = engine::Time::Now();
    for (float t = 0; t < 1.0f && durationToSpitPoint > 0; t = Progress(start, durationToSpitPoint)) {
        // With no target at all the goal remains startPosition, and the chunk shrinks on the spot.
        if (engine::SceneObject* to = target.Get(); to && !to->IsDestroyed()) goal = to->transform.Position();
        chunk->transform.SetPosition(glm::mix(startPosition, goal, t));
        chunk->transform.SetLocalScale(glm::mix(startScale, targetScale, t));
        co_await engine::NextFrame();
        chunk = Alive(ref);
        if (!chunk) {
            EndFlight(ref);
            co_return;
        }
    }
    // The target may have moved during the last wait, or the loop may have been skipped, so the
    // goal is read once more before the chunk is placed on it.
    if (engine::SceneObject* to = target.Get(); to && !to->IsDestroyed()) goal = to->transform.Position();
    chunk->transform.SetLocalScale(targetScale);
    chunk->transform.SetPosition(goal);
    Flight flight;
    // The flight is closed before the release, and its copy carries the old layer past the erase.
    EndFlight(ref, &flight);
    ReleaseChunk(*chunk);
    // An empty copy means no flight was found. Its default layer of 0 must then not be applied.
    if (flight.chunk) chunk->sceneObject.SetLayer(flight.layer);
}

}  // namespace game
