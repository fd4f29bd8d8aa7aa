// Collision shapes of PhysicsWorld's colliders: the caller's shape data checked and copied, the
// Bullet shape built from it at the collider's scale, and rescaled in place where that is enough.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_internal;

void physics_internal::StoreShape(ColliderSlot& c, const ColliderShape& shape) {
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

}  // namespace engine
