#pragma once
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Collider;
class RigidBody;
struct ProjectSettings;

// Mirrors rigid bodies and colliders into the physics world each fixed step: transforms in,
// simulation, poses back out, then contact hooks to the objects involved.
class PhysicsSystem : public WorldSystem {
public:
    PhysicsSystem(World& world, const ProjectSettings& settings);
    ~PhysicsSystem() override;
    static PhysicsSystem* Instance() { return instance; }

    PhysicsWorld& Backend() { return backend; }
    // Gravity and the layer matrix from the project settings.
    void ApplySettings(const ProjectSettings& settings);
    void PhysicsStep(float step) override;
    // Brings the physics world up to date with the scene (done before every step).
    void Sync();
    // The same before a query on these layers, skipped when no placement, layer, collider or
    // body has changed since the last time. When only placements changed, bodies and colliders
    // the query cannot meet (none of their layers in the mask) wait for a later sync.
    void SyncForQuery(uint32_t layerMask = ~0u);

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(RigidBody& b);
    void Unregister(RigidBody& b);
    void MarkAttachmentsDirty() { attachmentsDirty = true; }
    // The enabled bodies of every loaded scene, in no set order.
    const std::vector<RigidBody*>& Bodies() const { return bodies; }

    static uint64_t UserData(const Collider& c);
    static Collider* ColliderFromUserData(uint64_t data);
    Collider* ColliderOf(ColliderId id) const;

private:
    void UpdateAttachments();
    void SyncBodies(uint32_t layerMask = ~0u);
    // Every collider (`all`), or only those on the mask's layers that ride a body or moved
    // within the last steps.
    void SyncColliders(bool all, uint32_t layerMask = ~0u);
    void SyncSettings(Collider& c);
    // Whether a body's new world pose comes only from its parent moving.
    static bool Carried(const RigidBody& b);
    static void NoteLocal(RigidBody& b);
    void WriteBack();
    void Dispatch();
    void DeliverTrigger(Collider& self, Collider& other, ContactEventType type);
    void DeliverCollision(Collider& self, const Collision& collision, ContactEventType type);

    static inline PhysicsSystem* instance = nullptr;
    World& world;
    PhysicsWorld backend;
    std::vector<Collider*> colliders;
    std::vector<RigidBody*> bodies;
    std::vector<ContactPoint> flipped;
    std::vector<std::pair<SceneObject*, RigidBody*>> bodyOwners;  // scratch of UpdateAttachments
    // The bodies deepest in the hierarchy first: each is written back before a body above it
    // moves it, so what a moving body carries (chunks in the tank) keeps its place within it.
    std::vector<RigidBody*> writeOrder;
    std::vector<std::pair<int, RigidBody*>> depthScratch;
    uint64_t seenHierarchy = ~0ull;
    bool attachmentsDirty = true;
    uint64_t syncedChanges = ~0ull;  // Transform::Changes() after the last sync; ~0: sync again
    uint64_t syncedFieldChanges = 0;  // Transform::FieldChanges() after the last whole sync
    std::vector<Collider*> moving;    // the colliders a query's sync looks at
    uint32_t coveredLayers = 0;  // layers brought up to date since `syncedChanges`
    static constexpr uint32_t kStillAfter = 50;  // whole syncs without a move before a collider counts as still
};

}  // namespace engine
