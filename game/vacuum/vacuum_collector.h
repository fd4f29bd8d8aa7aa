#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"
#include "game/resources/resource.h"

namespace game {

class ResourceChunk;
class SFXManager;
struct Pool;

// Animates chunk traffic through the vacuum: harvested chunks are pulled into the see-through
// tank, delivered units are shot out of the mouth to their taker. Only a picture: the inventory
// has already changed.
class VacuumCollector : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VacuumCollector>& type);

    static inline engine::Ref<VacuumCollector> Instance;

    // Designer-set. Ranges are (minimum, maximum); durations are game seconds.
    engine::Ref<engine::SceneObject> collectionPoint;  // the mouth
    engine::Ref<engine::SceneObject> spittingPoint;    // drop point inside the tank
    engine::Ref<engine::SceneObject> vacuumParent;     // the tank
    float sfxCooldown = 0.05f;
    int32_t maxCapacity = 30;
    engine::vec2 durationBeforeCollecting{0.25f, 0.5f};
    float durationToCollectionPoint = 0.25f;
    float spitInsideVacuumForce = 5;
    const SFXClip* suckingChunkSFX = nullptr;
    engine::vec2 durationAfterSpitting{0.25f, 0.5f};
    float durationToSpitPoint = 0.25f;
    float spitOutsideVacuumForce = 5;
    float spitOutsideVacuumTorque = 2;
    int32_t maxSpitCount = 20;
    int32_t spittedChunkLayer = 16;  // must collide with nothing
    std::vector<engine::Ref<engine::SceneObject>> spitTransforms;  // launch directions
    const SFXClip* spittingChunkSFX = nullptr;

    struct TankChunk {
        engine::Ref<ResourceChunk> chunk;
        const Resource* resource = nullptr;  // kept here: a destroyed chunk still leaves its count
    };
    struct KindCount {
        const Resource* resource = nullptr;
        int count = 0;
    };

    void CollectChunk(ResourceChunk* chunk);
    void SpitChunk(const Resource* chunkResourceType, engine::SceneObject* target);

    // Chunks in the tank, oldest first (chunks destroyed by a pool clearing are dropped first).
    const std::vector<TankChunk>& ChunksList();
    // Chunks of a kind in the tank; 0 for a kind not there.
    int InVacuumCount(const Resource* resource);
    const std::vector<KindCount>& InVacuumResources();
    int SpittedChunksCount() const { return curSpittedChunksCount; }
    bool IsSfxOnCooldown() const { return sfxOnCooldown; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Flight {
        engine::Ref<ResourceChunk> chunk;
        const Resource* resource = nullptr;
        int layer = 0;
        engine::RoutineHandle routine;
    };
    struct Pull {
        engine::Ref<ResourceChunk> chunk;
        engine::RoutineHandle routine;
    };

    engine::Routine CollectingChunk(engine::Ref<ResourceChunk> chunk);
    engine::Routine MovingChunkToTarget(engine::Ref<ResourceChunk> chunk,
                                        engine::Ref<engine::SceneObject> target);
    engine::Routine CoolingDownSfx();

    void AddToTank(ResourceChunk& chunk);
    void RemoveFromTank(size_t index);
    void DropDestroyedChunks();
    void ChangeCount(const Resource* resource, int delta);
    void PlayVacuumSfx(const SFXClip* clip);
    Pool* PoolFor(const Resource* resource);
    void ReleaseChunk(ResourceChunk& chunk);
    // Forget the flight or pull of a chunk; false when it was already forgotten.
    bool EndFlight(const engine::Ref<ResourceChunk>& chunk, Flight* out = nullptr);
    void EndPull(const engine::Ref<ResourceChunk>& chunk);
    engine::SceneObject& Tank();
    engine::vec3 MouthPosition() const;
    engine::vec3 LaunchDirection();

    std::vector<TankChunk> chunksList;
    std::vector<KindCount> inVacuumResources;
    std::vector<Flight> flights;
    std::vector<Pull> pulls;
    engine::Ref<SFXManager> sfxManager;
    bool sfxOnCooldown = false;
    int32_t curSpittedChunksCount = 0;
    engine::RoutineHandle coolingDown;
    bool warnedNoRegistry = false;
    bool warnedNoSpitTransforms = false;
};

}  // namespace game
