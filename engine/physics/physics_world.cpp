#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Poses from callers are normalised; a broken one is refused with a log line.
bool SanePose(Pose& pose, const char* what) {
    const float len = glm::length(pose.rotation);
    if (!Finite(pose.position) || !std::isfinite(len) || len < 1e-6f) {
        Log::Warning(std::string("Physics: ") + what + " given a non-finite or degenerate pose; ignored");
        return false;
    }
    pose.rotation /= len;
    return true;
}

bool IsIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < 1e-12f && std::abs(q.w()) > 1.0f - 1e-7f;
}

float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // Bullet scales velocity by (1 - d)^dt per step; match v *= 1 / (1 + drag * dt).
    return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

float SaneNonNegative(float value, float fallback, const char* what) {
    if (std::isfinite(value) && value >= 0.0f) return value;
    Log::Warning(std::string("Physics: ") + what + " must be a finite value of zero or more; using " +
                 std::to_string(fallback));
    return fallback;
}

float SaneMass(float mass) {
    if (std::isfinite(mass) && mass > 0.0f) return mass;
    Log::Warning("Physics: body mass must be finite and above zero; using 1");
    return 1.0f;
}

btVector3 LinearFactor(Freeze f) {
    return {HasFreeze(f, Freeze::PositionX) ? 0.0f : 1.0f, HasFreeze(f, Freeze::PositionY) ? 0.0f : 1.0f,
            HasFreeze(f, Freeze::PositionZ) ? 0.0f : 1.0f};
}

btVector3 AngularFactor(Freeze f) {
    return {HasFreeze(f, Freeze::RotationX) ? 0.0f : 1.0f, HasFreeze(f, Freeze::RotationY) ? 0.0f : 1.0f,
            HasFreeze(f, Freeze::RotationZ) ? 0.0f : 1.0f};
}

// Keeps layer filtering per compound child: bodies pass the broadphase on the union of their
// colliders' layers, and each child pair is checked here.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* world = static_cast<const PhysicsWorld::Impl*>(a->getUserPointer());
    if (world == nullptr || world != b->getUserPointer()) return true;
    const int ca = a->getUserIndex();
    const int cb = b->getUserIndex();
    if (ca < 0 || cb < 0) return true;
    return world->LayersTouch(world->colliders[ca].layer, world->colliders[cb].layer);
}

void PreTickCallback(btDynamicsWorld* world, btScalar dt) {
    static_cast<PhysicsWorld::Impl*>(world->getWorldUserInfo())->PreTick(dt);
}

// Copies shape data from the caller, logging and repairing what cannot be used.
void StoreShape(PhysicsWorld::Impl::ColliderSlot& c, const ColliderShape& shape) {
    c.type = shape.type;
    c.axis = shape.axis;
    c.size = shape.size;
    if (!Finite(c.size)) {
        Log::Warning("Physics: box size is not finite; using 1 x 1 x 1");
        c.size = glm::vec3(1.0f);
    } else if (c.size.x < 0.0f || c.size.y < 0.0f || c.size.z < 0.0f) {
        Log::Warning("Physics: box size is negative; using its magnitude");
        c.size = glm::abs(c.size);
    }
    c.radius = SaneNonNegative(shape.radius, 0.5f, "collider radius");
    c.height = SaneNonNegative(shape.height, 2.0f, "capsule height");
    c.vertices.clear();
    c.indices.clear();
    const bool flat = (c.type == ShapeType::Box && std::min({c.size.x, c.size.y, c.size.z}) <= 0.0f) ||
                      (c.type != ShapeType::Box && c.type != ShapeType::Mesh && c.radius <= 0.0f);
    if (flat) Log::Warning("Physics: collider has zero size; it stays out of the world");
    if (c.type != ShapeType::Mesh) return;

    c.vertices.assign(shape.vertices.begin(), shape.vertices.end());
    for (glm::vec3& v : c.vertices) {
        if (!Finite(v)) {
            Log::Warning("Physics: mesh collider has non-finite vertices; they are moved to the origin");
            for (glm::vec3& w : c.vertices)
                if (!Finite(w)) w = glm::vec3(0.0f);
            break;
        }
    }
    const size_t whole = shape.indices.size() / 3 * 3;
    if (whole != shape.indices.size())
        Log::Warning("Physics: mesh collider index count is not a multiple of three; the tail is dropped");
    bool dropped = false;
    c.indices.reserve(whole);
    for (size_t i = 0; i < whole; i += 3) {
        const uint32_t a = shape.indices[i], b = shape.indices[i + 1], d = shape.indices[i + 2];
        if (a >= c.vertices.size() || b >= c.vertices.size() || d >= c.vertices.size()) {
            dropped = true;
            continue;
        }
        c.indices.insert(c.indices.end(), {a, b, d});
    }
    if (dropped) Log::Warning("Physics: mesh collider has triangles indexing past its vertices; they are dropped");
    if (c.indices.empty()) Log::Warning("Physics: mesh collider has no triangles; it stays out of the world");
}

}  // namespace

bool physics_internal::PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                          btBroadphaseProxy* proxy1) const {
    struct Side {
        uint32_t layers = 0, mask = 0;
        int body = -1;
        bool trigger = false;
    };
    auto describe = [this](const btBroadphaseProxy* proxy, Side& side) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const int slot = object->getUserIndex();
        if (object->getUserIndex2() == BodyObjectTag) {
            const BodySlot& b = world.bodies[slot];
            side = {b.solidLayers, b.solidMask, slot, false};
            return true;
        }
        if (object->getUserIndex2() == ColliderObjectTag) {
            const ColliderSlot& c = world.colliders[slot];
            side = {1u << c.layer, world.settings.CollisionMask(c.layer), c.body, c.isTrigger};
            return true;
        }
        return false;
    };
    Side a, b;
    if (!describe(proxy0, a) || !describe(proxy1, b)) return true;
    if (a.body >= 0 && a.body == b.body) return false;
    if ((a.layers & b.mask) == 0) return false;
    if (a.trigger || b.trigger) return a.body >= 0 || b.body >= 0;
    return world.IsDynamic(a.body) || world.IsDynamic(b.body);
}

// ---------------------------------------------------------------------------------------------
// Impl: bookkeeping

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setInternalTickCallback(&PreTickCallback, this, true);
    world.setForceUpdateAllAabbs(false);
    if (!(std::isfinite(settings.fixedStep) && settings.fixedStep > 0.0f)) {
        Log::Warning("Physics: fixed step must be above zero; using 0.02");
        settings.fixedStep = 0.02f;
    }
    if (!Finite(settings.gravity)) {
        Log::Warning("Physics: gravity is not finite; using (0, -9.81, 0)");
        settings.gravity = {0.0f, -9.81f, 0.0f};
    }
    if (settings.solverIterations < 1) {
        Log::Warning("Physics: solver iterations must be at least 1; using 6");
        settings.solverIterations = 6;
    }
    world.getSolverInfo().m_numIterations = settings.solverIterations;
    world.setGravity(ToBt(settings.gravity));
    dampingStep = settings.fixedStep;

    bodies.reserve(64);
    colliders.reserve(256);
    pairs.reserve(256);
    nextPairs.reserve(256);
    gatheredPoints.reserve(256);
    predictive.reserve(64);
    events.reserve(256);
    points.reserve(1024);
    scratchSolids.reserve(16);
    staleBodies.reserve(64);
    nodeStack.reserve(128);
    castStack.reserve(128);
}

PhysicsWorld::Impl::~Impl() {
    for (ColliderSlot& c : colliders)
        if (c.objectInWorld) world.removeCollisionObject(c.object.get());
    for (BodySlot& b : bodies)
        if (b.inWorld) world.removeRigidBody(b.body.get());
    bodies.clear();
    colliders.clear();
}

PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::FindBody(BodyId id, const char* what) {
    return const_cast<BodySlot*>(static_cast<const Impl*>(this)->FindBody(id, what));
}

const PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::FindBody(BodyId id, const char* what) const {
    if (id.index < bodies.size() && bodies[id.index].alive && bodies[id.index].generation == id.generation)
        return &bodies[id.index];
    Log::Warning(std::string("Physics: ") + what + " given an unknown or destroyed body");
    return nullptr;
}

PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::FindCollider(ColliderId id, const char* what) {
    return const_cast<ColliderSlot*>(static_cast<const Impl*>(this)->FindCollider(id, what));
}

const PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::FindCollider(ColliderId id,
                                                                         const char* what) const {
    if (id.index < colliders.size() && colliders[id.index].alive &&
        colliders[id.index].generation == id.generation)
        return &colliders[id.index];
    Log::Warning(std::string("Physics: ") + what + " given an unknown or destroyed collider");
    return nullptr;
}

BodyId PhysicsWorld::Impl::BodyHandle(int index) const {
    if (index < 0) return {};
    return {static_cast<uint32_t>(index), bodies[index].generation};
}

ColliderId PhysicsWorld::Impl::ColliderHandle(uint32_t index) const {
    return {index, colliders[index].generation};
}

bool PhysicsWorld::Impl::IsDynamic(int body) const { return body >= 0 && !bodies[body].kinematic; }

bool PhysicsWorld::Impl::LayersTouch(int a, int b) const {
    return (settings.CollisionMask(a) >> b) & 1u;
}

bool PhysicsWorld::Impl::PairAllowed(uint32_t a, uint32_t b, bool& trigger) const {
    const ColliderSlot& ca = colliders[a];
    const ColliderSlot& cb = colliders[b];
    if (!ca.inWorld || !cb.inWorld) return false;
    if (ca.body >= 0 && ca.body == cb.body) return false;
    if (!LayersTouch(ca.layer, cb.layer)) return false;
    trigger = ca.isTrigger || cb.isTrigger;
    if (trigger) return ca.body >= 0 || cb.body >= 0;
    return IsDynamic(ca.body) || IsDynamic(cb.body);
}

int PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const int slot = object->getUserIndex();
    if (object->getUserIndex2() == ColliderObjectTag) return slot;
    if (object->getUserIndex2() != BodyObjectTag) return -1;
    const BodySlot& b = bodies[slot];
    if (b.direct >= 0) return b.direct;
    if (childIndex < 0 || childIndex >= b.compound->getNumChildShapes()) return -1;
    return b.compound->getChildShape(childIndex)->getUserIndex();
}

bool PhysicsWorld::Impl::ObjectMatches(const btCollisionObject* object, uint32_t layerMask,
                                       bool includeTriggers) const {
    const int slot = object->getUserIndex();
    if (object->getUserIndex2() == BodyObjectTag) return (bodies[slot].solidLayers & layerMask) != 0;
    if (object->getUserIndex2() == ColliderObjectTag) return ColliderMatches(slot, layerMask, includeTriggers);
    return false;
}

bool PhysicsWorld::Impl::ColliderMatches(int collider, uint32_t layerMask, bool includeTriggers) const {
    if (collider < 0) return false;
    const ColliderSlot& c = colliders[collider];
    return c.inWorld && ((layerMask >> c.layer) & 1u) && (includeTriggers || !c.isTrigger);
}

btTransform PhysicsWorld::Impl::LocalTransform(const ColliderSlot& c) const {
    const glm::vec3 offset = c.pose.rotation * (c.center * c.scale);
    return btTransform(ToBt(c.pose.rotation), ToBt(c.pose.position + offset));
}

btTransform PhysicsWorld::Impl::ColliderWorldTransform(uint32_t collider) const {
    const ColliderSlot& c = colliders[collider];
    if (c.objectInWorld) return c.object->getWorldTransform();
    if (c.body >= 0) return bodies[c.body].body->getWorldTransform() * LocalTransform(c);
    return LocalTransform(c);
}

// ---------------------------------------------------------------------------------------------
// Impl: shapes

void PhysicsWorld::Impl::ReleaseShape(ColliderSlot& c) {
    c.shape.reset();
    c.meshBvh.reset();
    c.meshArray.reset();
    c.usable = false;
}

void PhysicsWorld::Impl::BuildShape(uint32_t index) {
    ColliderSlot& c = colliders[index];
    ReleaseShape(c);
    const glm::vec3 s = glm::abs(c.scale);
    if (!(s.x >= MinScale && s.y >= MinScale && s.z >= MinScale)) return;  // NaN lands here too
    c.isHull = false;
    switch (c.type) {
        case ShapeType::Box: {
            const glm::vec3 half = c.size * 0.5f * s;
            const float smallest = std::min({half.x, half.y, half.z});
            if (!(smallest >= MinScale)) return;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(0.04f, 0.2f * smallest));
            c.halfExtents = half;
            c.volume = 8.0f * half.x * half.y * half.z;
            c.innerRadius = smallest;
            c.shape = std::move(box);
            break;
        }
        case ShapeType::Sphere: {
            const float r = c.radius * std::max({s.x, s.y, s.z});
            if (!(r >= MinScale)) return;
            c.scaledRadius = r;
            c.volume = 4.18879f * r * r * r;
            c.innerRadius = r;
            c.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeType::Capsule: {
            const int a = static_cast<int>(c.axis);
            const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            const float r = c.radius * across;
            const float halfCylinder = std::max(0.0f, c.height * s[a] * 0.5f - r);
            if (!(r >= MinScale)) return;
            c.scaledRadius = r;
            c.halfCylinder = halfCylinder;
            c.volume = 4.18879f * r * r * r + 6.28319f * r * r * halfCylinder;
            c.innerRadius = r;
            if (c.axis == Axis::X) c.shape = std::make_unique<btCapsuleShapeX>(r, 2.0f * halfCylinder);
            else if (c.axis == Axis::Z) c.shape = std::make_unique<btCapsuleShapeZ>(r, 2.0f * halfCylinder);
            else c.shape = std::make_unique<btCapsuleShape>(r, 2.0f * halfCylinder);
            break;
        }
        case ShapeType::Mesh: {
            if (c.indices.empty()) return;
            if (c.body >= 0 || c.isTrigger) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const glm::vec3& v : c.vertices) hull->addPoint(ToBt(v * s), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                btVector3 min, max;
                hull->getAabb(btTransform::getIdentity(), min, max);
                const btVector3 extent = max - min;
                const float smallest = std::min({extent.x(), extent.y(), extent.z()}) * 0.5f;
                if (!(smallest >= MinScale)) return;
                hull->setMargin(std::min(0.01f, 0.2f * smallest));
                c.volume = extent.x() * extent.y() * extent.z();
                c.innerRadius = 0.5f * smallest;
                c.isHull = true;
                c.shape = std::move(hull);
            } else {
                c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(c.indices.size() / 3), reinterpret_cast<int*>(c.indices.data()),
                    static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(c.vertices.size()),
                    reinterpret_cast<btScalar*>(c.vertices.data()), static_cast<int>(sizeof(glm::vec3)));
                c.meshBvh = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
                c.meshBvh->setUserPointer(this);
                c.meshBvh->setUserIndex(static_cast<int>(index));
                c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(c.meshBvh.get(), ToBt(s));
                c.volume = 0.0f;
                c.innerRadius = 0.0f;
            }
            break;
        }
    }
    c.shape->setUserPointer(this);
    c.shape->setUserIndex(static_cast<int>(index));
    c.usable = true;
}

// ---------------------------------------------------------------------------------------------
// Impl: placing colliders and bodies in the Bullet world

void PhysicsWorld::Impl::TakeBodyOut(uint32_t index) {
    BodySlot& b = bodies[index];
    if (b.inWorld) {
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.body->setCollisionShape(b.compound.get());
    b.direct = -1;
    for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        if (c.shapeOwner == static_cast<int>(index)) {
            c.shapeOwner = -1;
            c.childIndex = -1;
            c.inWorld = c.objectInWorld;
        }
    }
}

void PhysicsWorld::Impl::RebuildBody(uint32_t index) {
    TakeBodyOut(index);
    BodySlot& b = bodies[index];
    btRigidBody* rb = b.body.get();

    scratchSolids.clear();
    for (uint32_t ci : b.colliders) {
        const ColliderSlot& c = colliders[ci];
        if (c.body == static_cast<int>(index) && !c.isTrigger && c.enabled && c.usable)
            scratchSolids.push_back(ci);
    }
    b.solidLayers = 0;
    b.solidMask = 0;
    if (scratchSolids.size() == 1 && IsIdentity(LocalTransform(colliders[scratchSolids[0]]))) {
        b.direct = static_cast<int>(scratchSolids[0]);
        rb->setCollisionShape(colliders[b.direct].shape.get());
    } else {
        for (uint32_t ci : scratchSolids)
            b.compound->addChildShape(LocalTransform(colliders[ci]), colliders[ci].shape.get());
        rb->setCollisionShape(b.compound.get());
    }
    for (size_t i = 0; i < scratchSolids.size(); ++i) {
        ColliderSlot& c = colliders[scratchSolids[i]];
        c.shapeOwner = static_cast<int>(index);
        c.childIndex = static_cast<int>(i);
        b.solidLayers |= 1u << c.layer;
        b.solidMask |= settings.CollisionMask(c.layer);
    }

    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    UpdateMassProps(b);
    UpdateCcd(b);
    UpdateDamping(b, dampingStep);
    rb->setLinearFactor(LinearFactor(b.freeze));
    rb->setAngularFactor(AngularFactor(b.freeze));

    if (b.enabled) {
        if (b.kinematic) rb->forceActivationState(DISABLE_DEACTIVATION);
        else if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        UpdateGravity(b);
        rb->activate(true);
        b.inWorld = true;
    }
    for (uint32_t ci : scratchSolids) colliders[ci].inWorld = b.inWorld;
}

void PhysicsWorld::Impl::PlaceObject(uint32_t index) {
    ColliderSlot& c = colliders[index];
    if (c.objectInWorld) {
        world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
    }
    const bool onBody = c.body >= 0;
    const bool wanted = c.alive && c.enabled && c.usable && (!onBody || (c.isTrigger && bodies[c.body].enabled));
    c.inWorld = c.shapeOwner >= 0 && bodies[c.shapeOwner].inWorld;
    if (!wanted || (onBody && !c.isTrigger)) return;

    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c.object.get();
    o->setCollisionShape(c.shape.get());
    o->setUserIndex(static_cast<int>(index));
    o->setUserIndex2(ColliderObjectTag);
    int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    const btTransform t = onBody ? bodies[c.body].body->getWorldTransform() * LocalTransform(c) : LocalTransform(c);
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    // Bullet never simulates these: static ones rest, triggers on bodies are moved by SyncTriggers.
    o->forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    c.objectInWorld = true;
    c.inWorld = true;
}

void PhysicsWorld::Impl::Refresh(uint32_t index, bool shapeChanged) {
    ColliderSlot& c = colliders[index];
    const bool wasIn = c.inWorld;
    btVector3 oldMin(0, 0, 0), oldMax(0, 0, 0);
    const bool wasStatic = c.objectInWorld && c.body < 0;
    if (wasStatic) c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), oldMin, oldMax);
    WakePartners(index);

    if (c.objectInWorld) {
        world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
        c.inWorld = false;
    }
    const int oldOwner = c.shapeOwner;
    if (oldOwner >= 0) TakeBodyOut(static_cast<uint32_t>(oldOwner));
    if (shapeChanged) BuildShape(index);

    if (oldOwner >= 0 && oldOwner != c.body) RebuildBody(static_cast<uint32_t>(oldOwner));
    if (c.body >= 0 && !c.isTrigger) RebuildBody(static_cast<uint32_t>(c.body));
    else PlaceObject(index);
    if (oldOwner >= 0 && oldOwner == c.body && c.isTrigger) RebuildBody(static_cast<uint32_t>(oldOwner));
    if (c.body >= 0) {
        BodySlot& b = bodies[c.body];
        b.hasTriggerObjects = false;
        for (uint32_t ci : b.colliders) b.hasTriggerObjects |= colliders[ci].objectInWorld;
    }

    if (wasIn && !c.inWorld) PurgePairs(index);
    if (wasStatic) WakeInBox(oldMin, oldMax);
    if (c.objectInWorld && c.body < 0) {
        btVector3 min, max;
        c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), min, max);
        WakeInBox(min, max);
    }
}

// A box or sphere that is its body's whole shape, or a collider standing alone in the world,
// takes a new scale on its existing Bullet shape: no new shape and no leaving and re-entering
// the world. Chunks resize every frame on their way into the tank and out of it.
bool PhysicsWorld::Impl::RescaleInPlace(uint32_t index) {
    ColliderSlot& c = colliders[index];
    if (!c.shape || !c.usable || (c.type != ShapeType::Box && c.type != ShapeType::Sphere)) return false;
    const bool direct = c.body >= 0 && c.shapeOwner == c.body && bodies[c.body].direct == static_cast<int>(index);
    const bool alone = c.body < 0 && c.objectInWorld;
    if (!direct && !alone) return false;
    const glm::vec3 s = glm::abs(c.scale);
    if (!(s.x >= MinScale && s.y >= MinScale && s.z >= MinScale)) return false;
    if (c.type == ShapeType::Box) {
        const glm::vec3 half = c.size * 0.5f * s;
        const float smallest = std::min({half.x, half.y, half.z});
        if (!(smallest >= MinScale)) return false;
        auto* box = static_cast<btBoxShape*>(c.shape.get());
        const float margin = std::min(0.04f, 0.2f * smallest);
        box->setMargin(margin);
        box->setImplicitShapeDimensions(ToBt(half) - btVector3(margin, margin, margin));
        c.halfExtents = half;
        c.volume = 8.0f * half.x * half.y * half.z;
        c.innerRadius = smallest;
    } else {
        const float r = c.radius * std::max({s.x, s.y, s.z});
        if (!(r >= MinScale)) return false;
        static_cast<btSphereShape*>(c.shape.get())->setUnscaledRadius(r);
        c.scaledRadius = r;
        c.volume = 4.18879f * r * r * r;
        c.innerRadius = r;
    }
    WakePartners(index);
    if (direct) {
        BodySlot& b = bodies[c.body];
        UpdateMassProps(b);
        UpdateCcd(b);
        if (b.inWorld) world.updateSingleAabb(b.body.get());
    } else {
        world.updateSingleAabb(c.object.get());
    }
    return true;
}

void PhysicsWorld::Impl::RefreshBody(uint32_t index) {
    BodySlot& b = bodies[index];
    for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        c.wasInWorld = c.inWorld;
        if (c.objectInWorld) {
            world.removeCollisionObject(c.object.get());
            c.objectInWorld = false;
            c.inWorld = false;
        }
    }
    RebuildBody(index);
    b.hasTriggerObjects = false;
    for (uint32_t ci : b.colliders) {
        if (colliders[ci].isTrigger) PlaceObject(ci);
        b.hasTriggerObjects |= colliders[ci].objectInWorld;
    }
    for (uint32_t ci : b.colliders)
        if (colliders[ci].wasInWorld && !colliders[ci].inWorld) PurgePairs(ci);
}

void PhysicsWorld::Impl::UpdateMassProps(BodySlot& b) {
    btRigidBody* rb = b.body.get();
    if (b.kinematic) {
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->updateInertiaTensor();
        return;
    }
    btVector3 inertia(b.mass / 6.0f, b.mass / 6.0f, b.mass / 6.0f);  // a 1 m cube when shapeless
    if (b.direct >= 0) {
        colliders[b.direct].shape->calculateLocalInertia(b.mass, inertia);
    } else if (b.compound->getNumChildShapes() > 0) {
        float totalVolume = 0.0f;
        for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
            totalVolume += colliders[b.compound->getChildShape(i)->getUserIndex()].volume;
        const int n = b.compound->getNumChildShapes();
        glm::mat3 sum(0.0f);
        for (int i = 0; i < n; ++i) {
            const ColliderSlot& c = colliders[b.compound->getChildShape(i)->getUserIndex()];
            const float share = totalVolume > 0.0f ? c.volume / totalVolume : 1.0f / static_cast<float>(n);
            const float m = b.mass * share;
            btVector3 local;
            c.shape->calculateLocalInertia(m, local);
            const btTransform& t = b.compound->getChildTransform(i);
            const glm::mat3 r = glm::mat3_cast(ToGlm(t.getRotation()));
            glm::mat3 tensor = r * glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0),
                                             glm::vec3(0, 0, local.z())) * glm::transpose(r);
            const glm::vec3 d = ToGlm(t.getOrigin());
            tensor += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
            sum += tensor;
        }
        inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
    }
    rb->setMassProps(b.mass, inertia);
    rb->updateInertiaTensor();
}

void PhysicsWorld::Impl::UpdateCcd(BodySlot& b) {
    btRigidBody* rb = b.body.get();
    float radius = 0.0f;
    if (b.continuousCollision && !b.kinematic && b.direct >= 0) radius = colliders[b.direct].innerRadius;
    rb->setCcdMotionThreshold(radius);
    rb->setCcdSweptSphereRadius(0.9f * radius);
}

void PhysicsWorld::Impl::UpdateDamping(BodySlot& b, float dt) {
    b.body->setDamping(DampingFor(b.linearDrag, dt), DampingFor(b.angularDrag, dt));
}

void PhysicsWorld::Impl::UpdateGravity(BodySlot& b) {
    const bool pulled = b.useGravity && !b.kinematic;
    b.body->setGravity(pulled ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::SyncTriggers(BodySlot& b) {
    if (!b.hasTriggerObjects) return;
    const btTransform& bodyTransform = b.body->getWorldTransform();
    for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        if (!c.objectInWorld) continue;
        const btTransform t = bodyTransform * LocalTransform(c);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        world.updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::Impl::MarkBoxStale(uint32_t body) {
    BodySlot& b = bodies[body];
    if (b.boxStale || !b.inWorld) return;
    b.boxStale = true;
    staleBodies.push_back(body);
}

void PhysicsWorld::Impl::RefreshBoxes() {
    if (stepMovedBodies) {
        // Boxes were taken before the bodies moved; only dynamic bodies move during a step.
        for (BodySlot& b : bodies)
            if (b.inWorld && !b.kinematic && b.body->isActive()) world.updateSingleAabb(b.body.get());
        stepMovedBodies = false;
    }
    for (uint32_t i : staleBodies) {
        BodySlot& b = bodies[i];
        if (b.boxStale && b.inWorld) world.updateSingleAabb(b.body.get());
        b.boxStale = false;
    }
    staleBodies.clear();
}

void PhysicsWorld::Impl::PurgePairs(uint32_t collider) {
    std::erase_if(pairs, [collider](const PairRecord& p) { return p.a == collider || p.b == collider; });
}

void PhysicsWorld::Impl::WakePartners(uint32_t collider) {
    for (const PairRecord& p : pairs) {
        if (p.a != collider && p.b != collider) continue;
        for (uint32_t side : {p.a, p.b}) {
            const int body = colliders[side].body;
            if (body >= 0 && bodies[body].inWorld) bodies[body].body->activate(true);
        }
    }
}

void PhysicsWorld::Impl::WakeInBox(const btVector3& min, const btVector3& max) {
    struct Waker : btDbvt::ICollide {
        void Process(const btDbvtNode* leaf) override {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex2() == BodyObjectTag) object->activate(true);
        }
    } waker;
    const btDbvtVolume volume = btDbvtVolume::FromMM(min, max);
    for (btDbvt& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, nodeStack, waker);
}

// After a layer-matrix change every pair must be filtered again.
void PhysicsWorld::Impl::Reinsert() {
    for (uint32_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].alive) RefreshBody(i);
    for (uint32_t i = 0; i < colliders.size(); ++i)
        if (colliders[i].alive && colliders[i].body < 0) Refresh(i, false);
    for (BodySlot& b : bodies)
        if (b.inWorld) b.body->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Impl: stepping

void PhysicsWorld::Impl::PreTick(float dt) {
    for (BodySlot& b : bodies) {
        if (!b.inWorld) continue;
        btRigidBody* rb = b.body.get();
        b.stepVelocity = ToGlm(rb->getLinearVelocity());
        if (b.pendingAngularAcceleration != glm::vec3(0.0f)) {
            if (!b.kinematic)
                rb->setAngularVelocity(rb->getAngularVelocity() +
                                       ToBt(b.pendingAngularAcceleration * dt) * rb->getAngularFactor());
            b.pendingAngularAcceleration = glm::vec3(0.0f);
        }
    }
}

void PhysicsWorld::Impl::CollectEvents() {
    events.clear();
    points.clear();
    nextPairs.clear();

    predictive.clear();
    const auto& predicted = world.PredictiveManifolds();
    for (int i = 0; i < predicted.size(); ++i) predictive.push_back(predicted[i]);
    std::sort(predictive.begin(), predictive.end());

    // Each manifold almost always holds one collider pair: its points go straight into `points`
    // and a run starts whenever the pair changes.
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        if (!predictive.empty() && std::binary_search(predictive.begin(), predictive.end(), m)) continue;
        PairRecord* run = nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > ContactOffset) continue;
            const int c0 = ColliderOf(m->getBody0(), pt.m_index0);
            const int c1 = ColliderOf(m->getBody1(), pt.m_index1);
            if (c0 < 0 || c1 < 0 || c0 == c1) continue;
            const bool swap = c1 < c0;
            const auto a = static_cast<uint32_t>(swap ? c1 : c0), b = static_cast<uint32_t>(swap ? c0 : c1);
            if (!run || run->a != a || run->b != b) {
                bool trigger = false;
                if (!PairAllowed(a, b, trigger) || trigger) {
                    run = nullptr;
                    continue;
                }
                PairRecord pair;
                pair.a = a;
                pair.b = b;
                pair.firstPoint = static_cast<uint32_t>(points.size());
                nextPairs.push_back(pair);
                run = &nextPairs.back();
            }
            ContactPoint point;
            // Bullet's normal lies on body 1 pointing towards body 0.
            point.normal = ToGlm(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            point.point = ToGlm((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            point.separation = pt.getDistance();
            points.push_back(point);
            ++run->pointCount;
        }
    }
    CollectTriggerPairs();
    auto before = [](const PairRecord& x, const PairRecord& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    std::sort(nextPairs.begin(), nextPairs.end(), before);
    // Rarely a pair arrives in several runs; then gather its points into one span.
    bool split = false;
    for (size_t i = 1; i < nextPairs.size() && !split; ++i)
        split = !before(nextPairs[i - 1], nextPairs[i]);
    if (split) {
        gatheredPoints.clear();
        size_t out = 0;
        for (size_t i = 0; i < nextPairs.size();) {
            PairRecord merged = nextPairs[i];
            merged.firstPoint = static_cast<uint32_t>(gatheredPoints.size());
            merged.pointCount = 0;
            size_t j = i;
            for (; j < nextPairs.size() && !before(nextPairs[i], nextPairs[j]); ++j) {
                const PairRecord& part = nextPairs[j];
                gatheredPoints.insert(gatheredPoints.end(), points.begin() + part.firstPoint,
                                      points.begin() + part.firstPoint + part.pointCount);
                merged.pointCount += part.pointCount;
            }
            nextPairs[out++] = merged;
            i = j;
        }
        nextPairs.resize(out);
        points.swap(gatheredPoints);
    }

    auto emit = [this](const PairRecord& p, bool entering, bool exiting) {
        ContactEvent e;
        if (p.trigger) e.type = exiting ? ContactEventType::TriggerExit
                                        : entering ? ContactEventType::TriggerEnter : ContactEventType::TriggerStay;
        else e.type = exiting ? ContactEventType::CollisionExit
                              : entering ? ContactEventType::CollisionEnter : ContactEventType::CollisionStay;
        const ColliderSlot& a = colliders[p.a];
        const ColliderSlot& b = colliders[p.b];
        e.colliderA = ColliderHandle(p.a);
        e.colliderB = ColliderHandle(p.b);
        e.userDataA = a.userData;
        e.userDataB = b.userData;
        e.bodyA = BodyHandle(a.body);
        e.bodyB = BodyHandle(b.body);
        const glm::vec3 va = a.body >= 0 ? bodies[a.body].stepVelocity : glm::vec3(0.0f);
        const glm::vec3 vb = b.body >= 0 ? bodies[b.body].stepVelocity : glm::vec3(0.0f);
        e.relativeVelocity = va - vb;
        if (!exiting) {
            e.firstPoint = p.firstPoint;
            e.pointCount = p.pointCount;
        }
        events.push_back(e);
    };
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < nextPairs.size()) {
        if (j == nextPairs.size() || (i < pairs.size() && before(pairs[i], nextPairs[j]))) {
            emit(pairs[i++], false, true);
        } else if (i == pairs.size() || before(nextPairs[j], pairs[i])) {
            emit(nextPairs[j++], true, false);
        } else {
            if (pairs[i].trigger != nextPairs[j].trigger) {
                emit(pairs[i], false, true);
                emit(nextPairs[j], true, false);
            } else {
                emit(nextPairs[j], false, false);
            }
            ++i;
            ++j;
        }
    }
    pairs.swap(nextPairs);
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl(std::make_unique<Impl>(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::Settings() const { return impl->settings; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    if (!Finite(gravity)) {
        Log::Warning("Physics: SetGravity given a non-finite vector; ignored");
        return;
    }
    impl->settings.gravity = gravity;
    impl->world.setGravity(ToBt(gravity));
    for (BodySlot& b : impl->bodies) {
        if (!b.alive) continue;
        impl->UpdateGravity(b);
        if (b.inWorld) b.body->activate(true);
    }
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= PhysicsLayerCount || b < 0 || b >= PhysicsLayerCount) {
        Log::Warning("Physics: SetLayersCollide given a layer outside 0-31; ignored");
        return;
    }
    if (impl->settings.LayersCollide(a, b) == collide) return;
    impl->settings.SetLayersCollide(a, b, collide);
    impl->Reinsert();
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *impl;
    Pose pose = desc.pose;
    if (!SanePose(pose, "CreateBody")) pose = Pose{};
    uint32_t index;
    if (!w.freeBodies.empty()) {
        index = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodySlot& b = w.bodies[index];
    b.alive = true;
    b.mass = SaneMass(desc.mass);
    b.linearDrag = SaneNonNegative(desc.linearDrag, 0.0f, "linear drag");
    b.angularDrag = SaneNonNegative(desc.angularDrag, 0.05f, "angular drag");
    b.useGravity = desc.useGravity;
    b.kinematic = desc.isKinematic;
    b.enabled = true;
    b.continuousCollision = desc.continuousCollision;
    b.freeze = desc.freeze;
    b.userData = desc.userData;
    b.colliders.clear();
    b.stepVelocity = glm::vec3(0.0f);
    b.pendingAngularAcceleration = glm::vec3(0.0f);
    b.compound = std::make_unique<btCompoundShape>(false, 4);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = b.body.get();
    rb->setUserIndex(static_cast<int>(index));
    rb->setUserIndex2(BodyObjectTag);
    rb->setFlags(BT_DISABLE_WORLD_GRAVITY);
    rb->setSleepingThresholds(0.15f, 0.15f);
    const btTransform t = ToBt(pose);
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    w.RebuildBody(index);
    if (!b.kinematic) {
        const glm::vec3 v = Finite(desc.velocity) ? desc.velocity : glm::vec3(0.0f);
        const glm::vec3 av = Finite(desc.angularVelocity) ? desc.angularVelocity : glm::vec3(0.0f);
        rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
        rb->setAngularVelocity(ToBt(av) * rb->getAngularFactor());
    }
    return w.BodyHandle(static_cast<int>(index));
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl;
    BodySlot* b = w.FindBody(id, "DestroyBody");
    if (!b) return;
    const btTransform bodyTransform = b->body->getWorldTransform();
    // Ending the body ends its pairs silently; its colliders carry on as static ones.
    b->enabled = false;
    w.RefreshBody(id.index);
    w.TakeBodyOut(id.index);
    // Swapped with a kept list rather than moved out, so the capacity of both circulates and
    // pooled objects switching on and off do not allocate.
    std::vector<uint32_t>& orphans = w.orphanScratch;
    orphans.clear();
    orphans.swap(w.bodies[id.index].colliders);
    for (uint32_t ci : orphans) {
        ColliderSlot& c = w.colliders[ci];
        c.pose = ToPose(bodyTransform * ToBt(c.pose));
        c.body = -1;
        w.Refresh(ci, c.type == ShapeType::Mesh);
    }
    BodySlot& slot = w.bodies[id.index];
    slot.body.reset();
    slot.compound.reset();
    slot.alive = false;
    slot.inWorld = false;
    if (++slot.generation == 0) slot.generation = 1;
    w.freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return id.index < impl->bodies.size() && impl->bodies[id.index].alive &&
           impl->bodies[id.index].generation == id.generation;
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
    BodySlot* b = impl->FindBody(id, "SetBodyEnabled");
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    // Poses set while away are a jump, not a motion to push things with.
    if (enabled && b->kinematic) b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
    impl->RefreshBody(id.index);
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "IsBodyEnabled");
    return b && b->enabled;
}

uint64_t PhysicsWorld::BodyUserData(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "BodyUserData");
    return b ? b->userData : 0;
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetPose");
    return b ? ToPose(b->body->getWorldTransform()) : Pose{};
}

void PhysicsWorld::Teleport(BodyId id, const Pose& target) {
    BodySlot* b = impl->FindBody(id, "Teleport");
    Pose pose = target;
    if (!b || !SanePose(pose, "Teleport")) return;
    btRigidBody* rb = b->body.get();
    const btTransform t = ToBt(pose);
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    if (b->kinematic) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb->activate(true);
    }
    if (b->inWorld) impl->world.updateSingleAabb(rb);
    impl->SyncTriggers(*b);
}

void PhysicsWorld::SetPose(BodyId id, const Pose& target) {
    BodySlot* b = impl->FindBody(id, "SetPose");
    Pose pose = target;
    if (!b || !SanePose(pose, "SetPose")) return;
    const Pose current = ToPose(b->body->getWorldTransform());
    if (glm::all(glm::epsilonEqual(current.position, pose.position, 1e-6f)) &&
        std::abs(glm::dot(current.rotation, pose.rotation)) > 1.0f - 1e-7f)
        return;
    if (!b->kinematic) {
        Teleport(id, pose);
        return;
    }
    // Bullet derives the body's velocity from this move during the next step.
    b->body->setWorldTransform(ToBt(pose));
    impl->MarkBoxStale(id.index);
    impl->SyncTriggers(*b);
}

void PhysicsWorld::MovePosition(BodyId id, glm::vec3 position) {
    const BodySlot* b = impl->FindBody(id, "MovePosition");
    if (!b) return;
    Pose pose = ToPose(b->body->getWorldTransform());
    pose.position = position;
    if (b->kinematic) SetPose(id, pose);
    else Teleport(id, pose);
}

void PhysicsWorld::MoveRotation(BodyId id, glm::quat rotation) {
    const BodySlot* b = impl->FindBody(id, "MoveRotation");
    if (!b) return;
    Pose pose = ToPose(b->body->getWorldTransform());
    pose.rotation = rotation;
    if (b->kinematic) SetPose(id, pose);
    else Teleport(id, pose);
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetVelocity");
    return b ? ToGlm(b->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
    BodySlot* b = impl->FindBody(id, "SetVelocity");
    if (!b || b->kinematic) return;
    if (!Finite(velocity)) {
        Log::Warning("Physics: SetVelocity given a non-finite vector; ignored");
        return;
    }
    b->body->setLinearVelocity(ToBt(velocity) * b->body->getLinearFactor());
    b->body->activate(true);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetAngularVelocity");
    return b ? ToGlm(b->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    BodySlot* b = impl->FindBody(id, "SetAngularVelocity");
    if (!b || b->kinematic) return;
    if (!Finite(angularVelocity)) {
        Log::Warning("Physics: SetAngularVelocity given a non-finite vector; ignored");
        return;
    }
    b->body->setAngularVelocity(ToBt(angularVelocity) * b->body->getAngularFactor());
    b->body->activate(true);
}

float PhysicsWorld::GetMass(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetMass");
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodySlot* b = impl->FindBody(id, "SetMass");
    if (!b) return;
    b->mass = SaneMass(mass);
    impl->UpdateMassProps(*b);
    impl->UpdateGravity(*b);
    if (b->inWorld) b->body->activate(true);
}

void PhysicsWorld::SetDrag(BodyId id, float linearDrag, float angularDrag) {
    BodySlot* b = impl->FindBody(id, "SetDrag");
    if (!b) return;
    b->linearDrag = SaneNonNegative(linearDrag, 0.0f, "linear drag");
    b->angularDrag = SaneNonNegative(angularDrag, 0.05f, "angular drag");
    impl->UpdateDamping(*b, impl->dampingStep);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodySlot* b = impl->FindBody(id, "SetUseGravity");
    if (!b) return;
    b->useGravity = useGravity;
    impl->UpdateGravity(*b);
    if (b->inWorld) b->body->activate(true);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "UsesGravity");
    return b && b->useGravity;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodySlot* b = impl->FindBody(id, "SetKinematic");
    if (!b || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    btRigidBody* rb = b->body.get();
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->clearForces();
    b->pendingAngularAcceleration = glm::vec3(0.0f);
    if (!kinematic) rb->forceActivationState(ACTIVE_TAG);
    impl->RefreshBody(id.index);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "IsKinematic");
    return b && b->kinematic;
}

void PhysicsWorld::SetFreeze(BodyId id, Freeze freeze) {
    BodySlot* b = impl->FindBody(id, "SetFreeze");
    if (!b) return;
    b->freeze = freeze;
    btRigidBody* rb = b->body.get();
    rb->setLinearFactor(LinearFactor(freeze));
    rb->setAngularFactor(AngularFactor(freeze));
    rb->setLinearVelocity(rb->getLinearVelocity() * rb->getLinearFactor());
    rb->setAngularVelocity(rb->getAngularVelocity() * rb->getAngularFactor());
    if (b->inWorld) rb->activate(true);
}

void PhysicsWorld::SetContinuousCollision(BodyId id, bool enabled) {
    BodySlot* b = impl->FindBody(id, "SetContinuousCollision");
    if (!b) return;
    b->continuousCollision = enabled;
    impl->UpdateCcd(*b);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "IsSleeping");
    return b && b->inWorld && b->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodySlot* b = impl->FindBody(id, "WakeUp");
    if (b && b->inWorld) b->body->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* b = impl->FindBody(id, "AddForce");
    if (!b || b->kinematic || !b->inWorld) return;
    if (!Finite(force)) {
        Log::Warning("Physics: AddForce given a non-finite vector; ignored");
        return;
    }
    btRigidBody* rb = b->body.get();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(f); break;
        case ForceMode::Acceleration: rb->applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange:
            rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor());
            break;
    }
    if (!f.isZero()) rb->activate(true);
}

void PhysicsWorld::AddRelativeForce(BodyId id, glm::vec3 force, ForceMode mode) {
    const BodySlot* b = impl->FindBody(id, "AddRelativeForce");
    if (!b) return;
    AddForce(id, ToGlm(b->body->getWorldTransform().getBasis() * ToBt(force)), mode);
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    BodySlot* b = impl->FindBody(id, "AddTorque");
    if (!b || b->kinematic || !b->inWorld) return;
    if (!Finite(torque)) {
        Log::Warning("Physics: AddTorque given a non-finite vector; ignored");
        return;
    }
    btRigidBody* rb = b->body.get();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(t); break;
        case ForceMode::Acceleration: b->pendingAngularAcceleration += torque; break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor());
            break;
    }
    if (!t.isZero()) rb->activate(true);
}

void PhysicsWorld::AddRelativeTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    const BodySlot* b = impl->FindBody(id, "AddRelativeTorque");
    if (!b) return;
    AddTorque(id, ToGlm(b->body->getWorldTransform().getBasis() * ToBt(torque)), mode);
}

void PhysicsWorld::AddExplosionForce(BodyId id, float force, glm::vec3 centre, float radius,
                                     float upwardsModifier, ForceMode mode) {
    const BodySlot* b = impl->FindBody(id, "AddExplosionForce");
    if (!b) return;
    if (!std::isfinite(force) || !Finite(centre) || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
        Log::Warning("Physics: AddExplosionForce given non-finite values; ignored");
        return;
    }
    const glm::vec3 position = ToGlm(b->body->getWorldTransform().getOrigin());
    float falloff = 1.0f;
    if (radius > 0.0f) {
        const float distance = glm::length(position - centre);
        if (distance >= radius) return;
        falloff = 1.0f - distance / radius;
    }
    glm::vec3 away = position - (centre - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    away = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(id, away * (force * falloff), mode);
}

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    Impl& w = *impl;
    int body = -1;
    if (desc.body) {
        if (IsValid(desc.body)) body = static_cast<int>(desc.body.index);
        else Log::Warning("Physics: CreateCollider given an unknown or destroyed body; the collider is static");
    }
    uint32_t index;
    if (!w.freeColliders.empty()) {
        index = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        index = static_cast<uint32_t>(w.colliders.size());
        w.colliders.emplace_back();
    }
    ColliderSlot& c = w.colliders[index];
    c.alive = true;
    StoreShape(c, desc.shape);
    c.center = Finite(desc.center) ? desc.center : glm::vec3(0.0f);
    c.pose = desc.pose;
    if (!SanePose(c.pose, "CreateCollider")) c.pose = Pose{};
    c.scale = Finite(desc.scale) ? desc.scale : glm::vec3(1.0f);
    c.layer = desc.layer;
    if (c.layer < 0 || c.layer >= PhysicsLayerCount) {
        Log::Warning("Physics: collider layer " + std::to_string(c.layer) + " is out of range 0-31; using 0");
        c.layer = 0;
    }
    c.isTrigger = desc.isTrigger;
    c.enabled = desc.enabled;
    c.body = body;
    c.userData = desc.userData;
    c.objectInWorld = false;
    c.shapeOwner = -1;
    c.childIndex = -1;
    c.inWorld = false;
    if (body >= 0) w.bodies[body].colliders.push_back(index);
    w.Refresh(index, true);
    return w.ColliderHandle(index);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl& w = *impl;
    ColliderSlot* c = w.FindCollider(id, "DestroyCollider");
    if (!c) return;
    c->enabled = false;
    w.Refresh(id.index, false);
    ColliderSlot& slot = w.colliders[id.index];
    if (slot.body >= 0) std::erase(w.bodies[slot.body].colliders, id.index);
    slot.object.reset();
    w.ReleaseShape(slot);
    slot.vertices = {};
    slot.indices = {};
    slot.alive = false;
    slot.inWorld = false;
    slot.body = -1;
    if (++slot.generation == 0) slot.generation = 1;
    w.freeColliders.push_back(id.index);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return id.index < impl->colliders.size() && impl->colliders[id.index].alive &&
           impl->colliders[id.index].generation == id.generation;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderEnabled");
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    impl->Refresh(id.index, false);
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderTrigger");
    if (!c || c->isTrigger == isTrigger) return;
    c->isTrigger = isTrigger;
    impl->Refresh(id.index, c->type == ShapeType::Mesh);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderLayer");
    if (!c || c->layer == layer) return;
    if (layer < 0 || layer >= PhysicsLayerCount) {
        Log::Warning("Physics: SetColliderLayer given layer " + std::to_string(layer) + "; layers run 0-31");
        return;
    }
    c->layer = layer;
    impl->Refresh(id.index, false);
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ColliderShape& shape) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderShape");
    if (!c) return;
    StoreShape(*c, shape);
    impl->Refresh(id.index, true);
}

void PhysicsWorld::SetColliderCenter(ColliderId id, glm::vec3 center) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderCenter");
    if (!c || c->center == center) return;
    if (!Finite(center)) {
        Log::Warning("Physics: SetColliderCenter given a non-finite vector; ignored");
        return;
    }
    c->center = center;
    impl->Refresh(id.index, false);
}

void PhysicsWorld::SetColliderScale(ColliderId id, glm::vec3 scale) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderScale");
    if (!c || c->scale == scale) return;
    if (!Finite(scale)) {
        Log::Warning("Physics: SetColliderScale given a non-finite vector; ignored");
        return;
    }
    c->scale = scale;
    if (!impl->RescaleInPlace(id.index)) impl->Refresh(id.index, true);
}

void PhysicsWorld::SetColliderLocalPose(ColliderId id, const Pose& target) {
    Impl& w = *impl;
    ColliderSlot* c = w.FindCollider(id, "SetColliderLocalPose");
    Pose pose = target;
    if (!c || !SanePose(pose, "SetColliderLocalPose")) return;
    if (c->body < 0) {
        Log::Warning("Physics: SetColliderLocalPose on a collider without a body; use SetColliderWorldPose");
        return;
    }
    if (c->pose.position == pose.position && c->pose.rotation == pose.rotation) return;
    c->pose = pose;
    BodySlot& b = w.bodies[c->body];
    if (c->objectInWorld) {
        w.SyncTriggers(b);
        return;
    }
    if (c->shapeOwner < 0) return;  // out of the world for now; the pose applies when it returns
    const bool identity = IsIdentity(w.LocalTransform(*c));
    if (b.direct == static_cast<int>(id.index)) {
        if (!identity) w.Refresh(id.index, false);  // the body's shape becomes a compound
        return;
    }
    if (identity && b.compound->getNumChildShapes() == 1) {
        w.Refresh(id.index, false);  // the lone child can serve as the body's shape again
        return;
    }
    // Solid children of a compound move in place, keeping their contacts.
    b.compound->updateChildTransform(c->childIndex, w.LocalTransform(*c));
    w.UpdateMassProps(b);
    if (b.inWorld) {
        w.world.updateSingleAabb(b.body.get());
        b.body->activate(true);
    }
}

void PhysicsWorld::SetColliderWorldPose(ColliderId id, const Pose& target) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderWorldPose");
    Pose pose = target;
    if (!c || !SanePose(pose, "SetColliderWorldPose")) return;
    if (c->body >= 0) {
        Log::Warning("Physics: SetColliderWorldPose on a collider with a body; use SetColliderLocalPose");
        return;
    }
    if (c->pose.position == pose.position && c->pose.rotation == pose.rotation) return;
    c->pose = pose;
    if (!c->objectInWorld) return;
    Impl& w = *impl;
    btVector3 min, max;
    c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), min, max);
    w.WakeInBox(min, max);
    w.WakePartners(id.index);
    const btTransform t = w.LocalTransform(*c);
    c->object->setWorldTransform(t);
    c->object->setInterpolationWorldTransform(t);
    w.world.updateSingleAabb(c->object.get());
    c->object->getCollisionShape()->getAabb(t, min, max);
    w.WakeInBox(min, max);
}

void PhysicsWorld::SetColliderBody(ColliderId id, BodyId body) {
    Impl& w = *impl;
    ColliderSlot* c = w.FindCollider(id, "SetColliderBody");
    if (!c) return;
    int target = -1;
    if (body) {
        if (!IsValid(body)) {
            Log::Warning("Physics: SetColliderBody given an unknown or destroyed body; ignored");
            return;
        }
        target = static_cast<int>(body.index);
    }
    if (target == c->body) return;
    const btTransform worldPose =
        c->body >= 0 ? w.bodies[c->body].body->getWorldTransform() * ToBt(c->pose) : ToBt(c->pose);
    if (c->body >= 0) std::erase(w.bodies[c->body].colliders, id.index);
    c->body = target;
    if (target >= 0) {
        w.bodies[target].colliders.push_back(id.index);
        c->pose = ToPose(w.bodies[target].body->getWorldTransform().inverse() * worldPose);
    } else {
        c->pose = ToPose(worldPose);
    }
    w.Refresh(id.index, c->type == ShapeType::Mesh);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "IsColliderEnabled");
    return c && c->enabled;
}

bool PhysicsWorld::IsColliderTrigger(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "IsColliderTrigger");
    return c && c->isTrigger;
}

int PhysicsWorld::ColliderLayer(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "ColliderLayer");
    return c ? c->layer : 0;
}

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "ColliderBody");
    return c ? impl->BodyHandle(c->body) : BodyId{};
}

uint64_t PhysicsWorld::ColliderUserData(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "ColliderUserData");
    return c ? c->userData : 0;
}

bool PhysicsWorld::IsColliderInWorld(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "IsColliderInWorld");
    return c && c->inWorld;
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl;
    if (!(std::isfinite(dt) && dt > 0.0f)) {
        Log::Warning("Physics: Step given a time step that is not above zero; nothing simulated");
        w.events.clear();
        w.points.clear();
        return;
    }
    if (dt != w.dampingStep) {
        w.dampingStep = dt;
        for (BodySlot& b : w.bodies)
            if (b.alive) w.UpdateDamping(b, dt);
    }
    // Bullet refreshes the boxes of everything awake as the step begins.
    for (uint32_t i : w.staleBodies) w.bodies[i].boxStale = false;
    w.staleBodies.clear();
    w.world.stepSimulation(dt, 0, dt);
    w.stepMovedBodies = true;
    for (BodySlot& b : w.bodies)
        if (b.inWorld && b.hasTriggerObjects && !b.kinematic && b.body->isActive()) w.SyncTriggers(b);
    w.CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const { return impl->events; }

const std::vector<ContactPoint>& PhysicsWorld::ContactPoints() const { return impl->points; }

std::span<const ContactPoint> PhysicsWorld::Points(const ContactEvent& event) const {
    if (static_cast<size_t>(event.firstPoint) + event.pointCount > impl->points.size()) return {};
    return {impl->points.data() + event.firstPoint, event.pointCount};
}

}  // namespace engine
