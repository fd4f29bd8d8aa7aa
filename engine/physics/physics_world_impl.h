#pragma once
// The Bullet side of PhysicsWorld, shared by its source files only. Never include this from a
// header: game code must not see Bullet.
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_world.h"

namespace engine::physics_internal {

// Tags stored in btCollisionObject::userIndex2; userIndex holds the slot.
constexpr int BodyObjectTag = 1;
constexpr int ColliderObjectTag = 2;

// Contact points further apart than this do not count as touching.
constexpr float ContactOffset = 0.01f;
// Scales (and sizes) below this along any axis take a collider out of the world.
constexpr float MinScale = 1e-4f;
constexpr float MaxQueryDistance = 10000.0f;

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBt(const Pose& pose) { return btTransform(ToBt(pose.rotation), ToBt(pose.position)); }
inline Pose ToPose(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

inline bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline btVector3 LinearFactor(Freeze f) {
    return {HasFreeze(f, Freeze::PositionX) ? 0.0f : 1.0f, HasFreeze(f, Freeze::PositionY) ? 0.0f : 1.0f,
            HasFreeze(f, Freeze::PositionZ) ? 0.0f : 1.0f};
}

inline btVector3 AngularFactor(Freeze f) {
    return {HasFreeze(f, Freeze::RotationX) ? 0.0f : 1.0f, HasFreeze(f, Freeze::RotationY) ? 0.0f : 1.0f,
            HasFreeze(f, Freeze::RotationZ) ? 0.0f : 1.0f};
}

// Zeroes a body's velocities, and the ones Bullet interpolates kinematic bodies with.
inline void StopMotion(btRigidBody& rb) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
}

// Values from callers that cannot be used are logged and replaced.
float SaneNonNegative(float value, float fallback, const char* what);
float SaneMass(float mass);

struct ColliderSlot {
    uint32_t generation = 1;
    bool alive = false;

    // As described by the caller (shape data validated and copied).
    ShapeType type = ShapeType::Box;
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    Axis axis = Axis::Y;
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> indices;
    glm::vec3 center{0.0f};
    Pose pose;
    glm::vec3 scale{1.0f};
    int layer = 0;
    bool isTrigger = false;
    bool enabled = true;
    int body = -1;
    uint64_t userData = 0;

    // Scaled geometry, valid while `usable`.
    bool usable = false;
    bool isHull = false;
    glm::vec3 halfExtents{0.0f};  // box
    float scaledRadius = 0.0f;    // sphere, capsule
    float halfCylinder = 0.0f;    // capsule
    float volume = 0.0f;
    float innerRadius = 0.0f;     // largest sphere about the centre that fits inside

    // Destroyed in reverse order: the object before the shape, the shape before the mesh.
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btBvhTriangleMeshShape> meshBvh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers on bodies

    bool objectInWorld = false;
    int shapeOwner = -1;  // body whose shape holds this collider
    int childIndex = -1;  // index in that body's compound
    bool inWorld = false;
    bool wasInWorld = false;
};

// Copies shape data from the caller, logging and repairing what cannot be used.
void StoreShape(ColliderSlot& c, const ColliderShape& shape);

struct BodySlot {
    uint32_t generation = 1;
    bool alive = false;

    float mass = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
    bool enabled = true;
    bool continuousCollision = true;
    Freeze freeze = Freeze::None;
    uint64_t userData = 0;
    std::vector<uint32_t> colliders;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;

    bool inWorld = false;
    int direct = -1;  // the one solid collider used as the body's shape, or -1 for the compound
    uint32_t solidLayers = 0;
    uint32_t solidMask = 0;
    bool hasTriggerObjects = false;
    bool boxStale = false;  // moved since Bullet last refreshed its broadphase box
    bool placedByCode = false;  // a kinematic body moved since the last step (a carry is no move)
    glm::vec3 stepVelocity{0.0f};
    glm::vec3 pendingAngularAcceleration{0.0f};
};

struct PairRecord {
    uint32_t a = 0;
    uint32_t b = 0;
    bool trigger = false;
    uint32_t firstPoint = 0;
    uint32_t pointCount = 0;
};

// Trigger pairs never reach Bullet's narrowphase: PhysicsWorld tests their overlap itself after
// each step, which is cheaper than penetration solving and does not depend on bodies being awake.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Bullet sizes some solver pools to exactly the largest island seen so far, so each new record
// reallocates; keeping headroom makes those reallocations rare once a level is warm.
class Solver : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                          int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override {
        const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
        Headroom(m_tmpSolverBodyPool);
        Headroom(m_tmpSolverContactConstraintPool);
        Headroom(m_tmpSolverContactFrictionConstraintPool);
        Headroom(m_tmpSolverContactRollingFrictionConstraintPool);
        Headroom(m_orderTmpConstraintPool);
        Headroom(m_orderFrictionConstraintPool);
        return result;
    }

private:
    template <typename Array>
    static void Headroom(Array& array) {
        if (array.capacity() < array.size() + array.size() / 2 + 16) array.reserve(array.size() * 2 + 32);
    }
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    const btAlignedObjectArray<btPersistentManifold*>& PredictiveManifolds() const {
        return m_predictiveManifolds;
    }
};

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld::Impl& world) : world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const PhysicsWorld::Impl& world;
};

// Keeps layer filtering per compound child: bodies pass the broadphase on the union of their
// colliders' layers, and each child pair is checked here.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);
void PreTickCallback(btDynamicsWorld* world, btScalar dt);

}  // namespace engine::physics_internal

namespace engine {

struct PhysicsWorld::Impl {
    using ColliderSlot = physics_internal::ColliderSlot;
    using BodySlot = physics_internal::BodySlot;

    explicit Impl(const PhysicsSettings& settings);
    ~Impl();

    PhysicsSettings settings;
    btDefaultCollisionConfiguration configuration;
    physics_internal::Dispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    physics_internal::Solver solver;
    physics_internal::DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    physics_internal::PairFilter pairFilter{*this};

    std::vector<BodySlot> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<ColliderSlot> colliders;
    std::vector<uint32_t> freeColliders;

    // Pairs touching after the last step, sorted by (a, b); rebuilt each step.
    std::vector<physics_internal::PairRecord> pairs;
    std::vector<physics_internal::PairRecord> nextPairs;
    std::vector<ContactPoint> gatheredPoints;
    std::vector<const btPersistentManifold*> predictive;
    std::vector<ContactEvent> events;
    std::vector<ContactPoint> points;
    std::vector<uint32_t> scratchSolids;
    btAlignedObjectArray<const btDbvtNode*> nodeStack;
    struct CastNode {
        const btDbvtNode* node;
        float enter;
    };
    std::vector<CastNode> castStack;
    std::vector<uint32_t> orphanScratch;  // DestroyBody's list of colliders left behind
    std::vector<uint32_t> staleBodies;
    bool stepMovedBodies = false;
    float dampingStep = 0.0f;

    // physics_world.cpp: lookups; a failed lookup logs `what` and returns null.
    BodySlot* FindBody(BodyId id, const char* what);
    const BodySlot* FindBody(BodyId id, const char* what) const;
    ColliderSlot* FindCollider(ColliderId id, const char* what);
    const ColliderSlot* FindCollider(ColliderId id, const char* what) const;
    BodyId BodyHandle(int index) const {
        if (index < 0) return {};
        return {static_cast<uint32_t>(index), bodies[index].generation};
    }
    ColliderId ColliderHandle(uint32_t index) const { return {index, colliders[index].generation}; }

    bool IsDynamic(int body) const { return body >= 0 && !bodies[body].kinematic; }
    bool LayersTouch(int a, int b) const { return (settings.CollisionMask(a) >> b) & 1u; }
    btTransform LocalTransform(const ColliderSlot& c) const {
        const glm::vec3 offset = c.pose.rotation * (c.center * c.scale);
        return btTransform(physics_internal::ToBt(c.pose.rotation), physics_internal::ToBt(c.pose.position + offset));
    }
    // Calls f(collider) for each collider an object stands for.
    template <typename F>
    void ForEachCollider(const btCollisionObject* object, F&& f) const {
        const int slot = object->getUserIndex();
        if (object->getUserIndex2() == physics_internal::ColliderObjectTag) {
            f(slot);
        } else if (object->getUserIndex2() == physics_internal::BodyObjectTag) {
            const BodySlot& b = bodies[slot];
            if (b.direct >= 0) f(b.direct);
            else
                for (int i = 0; i < b.compound->getNumChildShapes(); ++i) f(b.compound->getChildShape(i)->getUserIndex());
        }
    }

    // physics_shapes.cpp
    void BuildShape(uint32_t collider);
    void ReleaseShape(ColliderSlot& c);
    bool RescaleInPlace(uint32_t collider);

    // physics_placement.cpp
    void Refresh(uint32_t collider, bool shapeChanged);
    void RefreshBody(uint32_t body);
    void TakeBodyOut(uint32_t body);
    void RebuildBody(uint32_t body);
    void PlaceObject(uint32_t collider);
    void UpdateMassProps(BodySlot& b);
    void UpdateCcd(BodySlot& b);
    void UpdateDamping(BodySlot& b, float dt);
    void UpdateGravity(BodySlot& b);
    void SyncTriggers(BodySlot& b);
    void MarkBoxStale(uint32_t body);
    void WakeInBox(const btVector3& min, const btVector3& max);
    void Reinsert();

    // physics_contacts.cpp
    bool PairAllowed(uint32_t a, uint32_t b, bool& trigger) const;
    // Collider behind one side of a contact; -1 when unknown.
    int ColliderOf(const btCollisionObject* object, int childIndex) const;
    void PurgePairs(uint32_t collider);
    void WakePartners(uint32_t collider);
    void PreTick(float dt);
    void CollectTriggerPairs();
    void CollectEvents();

    // physics_queries.cpp
    bool ObjectMatches(const btCollisionObject* object, uint32_t layerMask, bool includeTriggers) const;
    bool ColliderMatches(int collider, uint32_t layerMask, bool includeTriggers) const;
    btTransform ColliderWorldTransform(uint32_t collider) const;
    // Signed distance from a world point to the collider's surface (negative inside); meshes
    // report their unsigned distance, searching only within `searchRadius`.
    float SurfaceDistance(uint32_t collider, const btVector3& point, float searchRadius) const;
    bool Overlaps(uint32_t a, uint32_t b) const;
    // Brings up to date the broadphase boxes a query on these layers can meet; the rest stay
    // stale until a later query needs them or the step refreshes everything awake.
    void RefreshBoxes(uint32_t layerMask);
};

}  // namespace engine
