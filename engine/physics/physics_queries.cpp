// Queries of PhysicsWorld, and the distance and overlap tests the trigger pass shares with them.
// Boxes, spheres and capsules are tested exactly here; hulls and triangle meshes go through
// Bullet's own narrowphase.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// Normalises a cast's direction and clamps its length; false means there is nothing to cast.
bool PrepareCast(const char* what, glm::vec3 origin, glm::vec3& direction, float& maxDistance) {
    const float length = glm::length(direction);
    if (!Finite(origin) || !std::isfinite(length) || length < 1e-8f || std::isnan(maxDistance)) {
        Log::Warning(std::string("Physics: ") + what + " given a non-finite origin, a zero direction or a NaN distance");
        return false;
    }
    direction /= length;
    if (maxDistance <= 0.0f) return false;
    maxDistance = std::min(maxDistance, MaxQueryDistance);
    return true;
}

btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

struct NearestTriangle : btTriangleCallback {
    btVector3 point;
    float best = Infinity;
    void processTriangle(btVector3* triangle, int, int) override {
        best = std::min(best, (ClosestOnTriangle(point, triangle[0], triangle[1], triangle[2]) - point).length());
    }
};

// --- exact casts in a shape's own frame; each returns the entry distance along a unit direction.

// Slab test against [lo, hi]; `axis` receives the entry axis (signed, 1-based).
bool RayBox(glm::vec3 o, glm::vec3 d, glm::vec3 lo, glm::vec3 hi, float tMax, float& t, int& axis) {
    float enter = 0.0f, exit = tMax;
    axis = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t0 = (lo[i] - o[i]) * inv, t1 = (hi[i] - o[i]) * inv;
        int face = -(i + 1);
        if (t0 > t1) {
            std::swap(t0, t1);
            face = i + 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = face;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    t = enter;
    return true;
}

bool RaySphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float tMax, float& t) {
    const glm::vec3 m = o - c;
    const float b = glm::dot(m, d);
    const float q = glm::dot(m, m) - r * r;
    if (q > 0.0f && b > 0.0f) return false;
    const float disc = b * b - q;
    if (disc < 0.0f) return false;
    t = std::max(0.0f, -b - std::sqrt(disc));
    return t <= tMax;
}

// Capsule around segment a-b; the ray starts outside it.
bool RayCapsule(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, float r, float tMax, float& t) {
    float best = Infinity, hit;
    const glm::vec3 axis = b - a;
    const float length = glm::length(axis);
    if (length > 1e-6f) {
        const glm::vec3 w = axis / length;
        const glm::vec3 m = o - a;
        const glm::vec3 dp = d - glm::dot(d, w) * w, mp = m - glm::dot(m, w) * w;
        const float A = glm::dot(dp, dp), B = 2.0f * glm::dot(mp, dp), C = glm::dot(mp, mp) - r * r;
        if (A > 1e-12f) {
            const float disc = B * B - 4.0f * A * C;
            if (disc >= 0.0f) {
                hit = std::max(0.0f, (-B - std::sqrt(disc)) / (2.0f * A));
                const float s = glm::dot(m + d * hit, w);
                if (s >= 0.0f && s <= length && hit <= tMax) best = hit;
            }
        }
    }
    if (RaySphere(o, d, a, r, tMax, hit)) best = std::min(best, hit);
    if (RaySphere(o, d, b, r, tMax, hit)) best = std::min(best, hit);
    if (best > tMax) return false;
    t = best;
    return true;
}

// A sphere of radius r moving along d against a box of half extents h at the origin.
bool SphereBox(glm::vec3 o, glm::vec3 d, glm::vec3 h, float r, float tMax, float& t) {
    int axis;
    if (!RayBox(o, d, -h - r, h + r, tMax, t, axis)) return false;
    const glm::vec3 p = o + d * t;
    int below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -h[i]) below |= 1 << i;
        if (p[i] > h[i]) above |= 1 << i;
    }
    const int outside = below | above;
    if ((outside & (outside - 1)) == 0) return true;  // a face, or no expansion crossed
    auto corner = [&](int bits) {
        return glm::vec3(bits & 1 ? h.x : -h.x, bits & 2 ? h.y : -h.y, bits & 4 ? h.z : -h.z);
    };
    if (outside == 7) {  // a corner: the three edges meeting there
        float best = Infinity, hit;
        for (int i = 0; i < 3; ++i)
            if (RayCapsule(o, d, corner(above), corner(above ^ (1 << i)), r, tMax, hit)) best = std::min(best, hit);
        if (best > tMax) return false;
        t = best;
        return true;
    }
    // An edge: it runs along the one axis the point is within.
    return RayCapsule(o, d, corner(below ^ 7), corner(above), r, tMax, t);
}

struct SingleRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    bool world = true;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = result.m_hitNormalLocal;
        world = normalInWorldSpace;
        return m_closestHitFraction;
    }
};

struct SingleSweep : btCollisionWorld::ConvexResultCallback {
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    bool world = true;
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Triangles the sphere starts touching are passed over.
        if (result.m_hitFraction <= 0.0f || result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        normal = result.m_hitNormalLocal;
        point = result.m_hitPointLocal;
        world = normalInWorldSpace;
        found = true;
        return m_closestHitFraction;
    }
};

struct TriangleOverlap : btTriangleCallback {
    const btConvexShape* shape;
    btTransform transform;
    bool found = false;
    void processTriangle(btVector3* v, int, int) override {
        if (found) return;
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(0.0f);
        btGjkEpaSolver2::sResults results;
        if (!btGjkEpaSolver2::Distance(shape, transform, &triangle, btTransform::getIdentity(),
                                       v[0] - transform.getOrigin(), results) ||
            results.distance <= shape->getMargin() + ContactOffset)
            found = true;
    }
};

}  // namespace

// Everything one cast needs on its way through the broadphase trees.
struct CastState {
    btVector3 from;
    glm::vec3 origin, direction;
    float radius = 0.0f;
    uint32_t mask = 0;
    bool includeTriggers = false;
    std::vector<RaycastHit>* all = nullptr;
    float reach = 0.0f;  // current limit: the nearest hit so far for closest casts
    bool found = false;
    RaycastHit best;
};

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

btTransform PhysicsWorld::Impl::ColliderWorldTransform(uint32_t collider) const {
    const ColliderSlot& c = colliders[collider];
    if (c.objectInWorld) return c.object->getWorldTransform();
    if (c.body >= 0) return bodies[c.body].body->getWorldTransform() * LocalTransform(c);
    return LocalTransform(c);
}

void PhysicsWorld::Impl::RefreshBoxes(uint32_t layerMask) {
    if (stepMovedBodies) {
        // Boxes were taken before the bodies moved; only dynamic bodies move during a step.
        for (uint32_t i = 0; i < bodies.size(); ++i) {
            const BodySlot& b = bodies[i];
            if (b.inWorld && !b.kinematic && b.body->isActive()) MarkBoxStale(i);
        }
        stepMovedBodies = false;
    }
    // A body none of whose layers the query looks at cannot change its answer, whatever its box:
    // chunks tumbling in the tank, carried along with the player, wait for the step.
    size_t kept = 0;
    for (uint32_t i : staleBodies) {
        BodySlot& b = bodies[i];
        if (!b.boxStale) continue;
        if (!b.inWorld) {
            b.boxStale = false;
            continue;
        }
        if ((b.solidLayers & layerMask) == 0) {
            staleBodies[kept++] = i;
            continue;
        }
        world.updateSingleAabb(b.body.get());
        b.boxStale = false;
    }
    staleBodies.resize(kept);
}

float PhysicsWorld::Impl::SurfaceDistance(uint32_t index, const btVector3& worldPoint, float searchRadius) const {
    const ColliderSlot& c = colliders[index];
    const btTransform t = ColliderWorldTransform(index);
    const glm::vec3 p = ToGlm(t.invXform(worldPoint));
    switch (c.type) {
        case ShapeType::Box: {
            const glm::vec3 q = glm::abs(p) - c.halfExtents;
            const float outside = glm::length(glm::max(q, glm::vec3(0.0f)));
            return outside + std::min(std::max({q.x, q.y, q.z}), 0.0f);
        }
        case ShapeType::Sphere: return glm::length(p) - c.scaledRadius;
        case ShapeType::Capsule: {
            glm::vec3 onAxis(0.0f);
            const int a = static_cast<int>(c.axis);
            onAxis[a] = std::clamp(p[a], -c.halfCylinder, c.halfCylinder);
            return glm::length(p - onAxis) - c.scaledRadius;
        }
        case ShapeType::Mesh: {
            if (c.isHull) {
                btGjkEpaSolver2::sResults results;
                return btGjkEpaSolver2::SignedDistance(worldPoint, 0.0f, static_cast<const btConvexShape*>(c.shape.get()),
                                                       t, results);
            }
            NearestTriangle nearest;
            nearest.point = ToBt(p);
            const btVector3 reach(searchRadius + 1e-4f, searchRadius + 1e-4f, searchRadius + 1e-4f);
            static_cast<const btConcaveShape*>(c.shape.get())->processAllTriangles(&nearest, nearest.point - reach,
                                                                                   nearest.point + reach);
            return nearest.best;
        }
    }
    return Infinity;
}

namespace {

// The widest gap between two boxes along any face direction of either: a lower bound on the
// distance between them, so a gap there is a gap between the boxes.
float BoxesApartBy(const glm::vec3& halfA, const btTransform& ta, const glm::vec3& halfB, const btTransform& tb) {
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    float apart = -1e30f;
    for (int i = 0; i < 3; ++i) {
        const btVector3 axisA = ra.getColumn(i), axisB = rb.getColumn(i);
        float reachB = 0.0f, reachA = 0.0f;
        for (int j = 0; j < 3; ++j) {
            reachB += std::abs(axisA.dot(rb.getColumn(j))) * halfB[j];
            reachA += std::abs(axisB.dot(ra.getColumn(j))) * halfA[j];
        }
        apart = std::max(apart, std::abs(d.dot(axisA)) - halfA[i] - reachB);
        apart = std::max(apart, std::abs(d.dot(axisB)) - halfB[i] - reachA);
    }
    return apart;
}

bool Inside(const btVector3& p, const btVector3& half) {
    return std::abs(p.x()) < half.x() && std::abs(p.y()) < half.y() && std::abs(p.z()) < half.z();
}

}  // namespace

bool PhysicsWorld::Impl::Overlaps(uint32_t a, uint32_t b) const {
    const ColliderSlot& ca = colliders[a];
    const ColliderSlot& cb = colliders[b];
    if (ca.type == ShapeType::Sphere) {
        const btVector3 centre = ColliderWorldTransform(a).getOrigin();
        return SurfaceDistance(b, centre, ca.scaledRadius + ContactOffset) <= ca.scaledRadius + ContactOffset;
    }
    if (cb.type == ShapeType::Sphere) return Overlaps(b, a);
    const bool concaveA = ca.type == ShapeType::Mesh && !ca.isHull;
    const bool concaveB = cb.type == ShapeType::Mesh && !cb.isHull;
    if (concaveA && concaveB) return false;
    if (concaveA || concaveB) {
        const uint32_t mesh = concaveA ? a : b, convex = concaveA ? b : a;
        TriangleOverlap overlap;
        overlap.shape = static_cast<const btConvexShape*>(colliders[convex].shape.get());
        overlap.transform = ColliderWorldTransform(mesh).inverse() * ColliderWorldTransform(convex);
        btVector3 min, max;
        overlap.shape->getAabb(overlap.transform, min, max);
        const btVector3 offset(ContactOffset, ContactOffset, ContactOffset);
        static_cast<const btConcaveShape*>(colliders[mesh].shape.get())->processAllTriangles(&overlap, min - offset, max + offset);
        return overlap.found;
    }
    const auto* sa = static_cast<const btConvexShape*>(ca.shape.get());
    const auto* sb = static_cast<const btConvexShape*>(cb.shape.get());
    const btTransform ta = ColliderWorldTransform(a), tb = ColliderWorldTransform(b);
    if (ca.type == ShapeType::Box && cb.type == ShapeType::Box) {
        // Two boxes (a chunk in a zone, a capstan bar by its ring) are mostly clearly apart or
        // one's middle is inside the other's core; only the rest needs the exact distance.
        const float apart = BoxesApartBy(ca.halfExtents, ta, cb.halfExtents, tb);
        if (apart > ContactOffset + 1e-3f) return false;
        const btVector3 coreA = ToBt(ca.halfExtents) - btVector3(1, 1, 1) * sa->getMargin();
        const btVector3 coreB = ToBt(cb.halfExtents) - btVector3(1, 1, 1) * sb->getMargin();
        if (Inside(ta.invXform(tb.getOrigin()), coreA) || Inside(tb.invXform(ta.getOrigin()), coreB)) return true;
    }
    btGjkEpaSolver2::sResults results;
    // Without a separating distance the shapes interpenetrate, or touch too closely to tell.
    if (!btGjkEpaSolver2::Distance(sa, ta, sb, tb, tb.getOrigin() - ta.getOrigin(), results)) return true;
    return results.distance <= sa->getMargin() + sb->getMargin() + ContactOffset;
}

namespace {

// One collider against one cast: records a hit nearer than the cast's current reach.
void CastCollider(const PhysicsWorld::Impl& w, CastState& cast, int index, const btCollisionObject* object) {
    if (!w.ColliderMatches(index, cast.mask, cast.includeTriggers)) return;
    const auto& c = w.colliders[index];
    const auto collider = static_cast<uint32_t>(index);
    const bool concave = c.type == ShapeType::Mesh && !c.isHull;
    // What the cast starts inside (or, for a sphere, touching) is not hit.
    if (!concave && w.SurfaceDistance(collider, cast.from, cast.radius) < cast.radius - 1e-5f) return;

    const btTransform t = w.ColliderWorldTransform(collider);
    const glm::vec3 o = ToGlm(t.invXform(cast.from));
    const glm::vec3 d = ToGlm(t.getBasis().transpose() * ToBt(cast.direction));
    const float r = cast.radius;
    float hit = 0.0f;
    glm::vec3 localNormal(0.0f), worldNormal(0.0f), worldPoint(0.0f);
    bool local = true;
    switch (c.type) {
        case ShapeType::Box: {
            int axis = 0;
            if (r == 0.0f) {
                if (!RayBox(o, d, -c.halfExtents, c.halfExtents, cast.reach, hit, axis)) return;
            } else if (!SphereBox(o, d, c.halfExtents, r, cast.reach, hit)) {
                return;
            }
            const glm::vec3 centre = o + d * hit;
            const glm::vec3 onBox = glm::clamp(centre, -c.halfExtents, c.halfExtents);
            const glm::vec3 away = centre - onBox;
            if (glm::dot(away, away) > 1e-10f) {
                localNormal = glm::normalize(away);
            } else {
                if (axis == 0) {  // started on the surface: take the face nearest the centre
                    const glm::vec3 gap = c.halfExtents - glm::abs(centre);
                    axis = gap.x <= gap.y && gap.x <= gap.z ? 1 : gap.y <= gap.z ? 2 : 3;
                    if (centre[axis - 1] < 0.0f) axis = -axis;
                }
                localNormal[std::abs(axis) - 1] = axis > 0 ? 1.0f : -1.0f;
            }
            break;
        }
        case ShapeType::Sphere: {
            if (!RaySphere(o, d, glm::vec3(0.0f), c.scaledRadius + r, cast.reach, hit)) return;
            localNormal = glm::normalize(o + d * hit);
            break;
        }
        case ShapeType::Capsule: {
            glm::vec3 a(0.0f), b(0.0f);
            a[static_cast<int>(c.axis)] = -c.halfCylinder;
            b[static_cast<int>(c.axis)] = c.halfCylinder;
            if (!RayCapsule(o, d, a, b, c.scaledRadius + r, cast.reach, hit)) return;
            const glm::vec3 centre = o + d * hit;
            glm::vec3 onAxis(0.0f);
            onAxis[static_cast<int>(c.axis)] = std::clamp(centre[static_cast<int>(c.axis)], -c.halfCylinder, c.halfCylinder);
            localNormal = glm::normalize(centre - onAxis);
            break;
        }
        case ShapeType::Mesh: {
            const btVector3 to = cast.from + ToBt(cast.direction) * cast.reach;
            auto* target = const_cast<btCollisionObject*>(object);
            if (r == 0.0f) {
                SingleRay ray;
                ray.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
                btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), cast.from),
                                                btTransform(btQuaternion::getIdentity(), to), target, c.shape.get(), t, ray);
                if (!ray.hasHit()) return;
                hit = ray.m_closestHitFraction * cast.reach;
                worldNormal = ToGlm((ray.world ? ray.normal : t.getBasis() * ray.normal).safeNormalize());
            } else {
                const btSphereShape sphere(r);
                SingleSweep sweep;
                btCollisionWorld::objectQuerySingle(&sphere, btTransform(btQuaternion::getIdentity(), cast.from),
                                                    btTransform(btQuaternion::getIdentity(), to), target, c.shape.get(), t,
                                                    sweep, 0.0f);
                if (!sweep.found) return;
                hit = sweep.m_closestHitFraction * cast.reach;
                worldNormal = ToGlm((sweep.world ? sweep.normal : t.getBasis() * sweep.normal).safeNormalize());
            }
            local = false;
            break;
        }
    }
    if (hit > cast.reach) return;
    if (local) worldNormal = ToGlm(t.getBasis() * ToBt(localNormal));
    worldPoint = cast.origin + cast.direction * hit - worldNormal * r;

    RaycastHit result;
    result.collider = w.ColliderHandle(collider);
    result.body = w.BodyHandle(c.body);
    result.userData = c.userData;
    result.point = worldPoint;
    result.normal = worldNormal;
    result.distance = hit;
    if (cast.all) {
        cast.all->push_back(result);
    } else {
        cast.best = result;
        cast.found = true;
        cast.reach = hit;
    }
}

// Entry distance of the cast into a node's box grown by the cast radius, if within reach.
bool EnterNode(const CastState& cast, const btVector3& inverse, const btDbvtNode* node, float& enter) {
    const btVector3 grow(cast.radius, cast.radius, cast.radius);
    const btVector3 t0 = (node->volume.Mins() - grow - cast.from) * inverse;
    const btVector3 t1 = (node->volume.Maxs() + grow - cast.from) * inverse;
    const float near = std::max({std::min(t0.x(), t1.x()), std::min(t0.y(), t1.y()), std::min(t0.z(), t1.z()), 0.0f});
    const float far = std::min({std::max(t0.x(), t1.x()), std::max(t0.y(), t1.y()), std::max(t0.z(), t1.z()), cast.reach});
    enter = near;
    return near <= far;
}

// Walks both broadphase trees nearest node first, pruning what lies beyond the nearest hit.
void CastThroughWorld(PhysicsWorld::Impl& w, CastState& cast) {
    w.RefreshBoxes(cast.mask);
    auto inverseOf = [](float d) { return std::abs(d) > 1e-12f ? 1.0f / d : (std::signbit(d) ? -1e30f : 1e30f); };
    const btVector3 inverse(inverseOf(cast.direction.x), inverseOf(cast.direction.y), inverseOf(cast.direction.z));
    auto& stack = w.castStack;
    for (const btDbvt& set : w.broadphase.m_sets) {
        float enter;
        if (!set.m_root || !EnterNode(cast, inverse, set.m_root, enter)) continue;
        stack.clear();
        stack.push_back({set.m_root, enter});
        while (!stack.empty()) {
            const auto [node, at] = stack.back();
            stack.pop_back();
            if (at > cast.reach) continue;
            if (node->isinternal()) {
                float e0, e1;
                const bool hit0 = EnterNode(cast, inverse, node->childs[0], e0);
                const bool hit1 = EnterNode(cast, inverse, node->childs[1], e1);
                if (hit0 && hit1) {
                    const bool firstNearer = e0 <= e1;
                    stack.push_back(firstNearer ? PhysicsWorld::Impl::CastNode{node->childs[1], e1}
                                                : PhysicsWorld::Impl::CastNode{node->childs[0], e0});
                    stack.push_back(firstNearer ? PhysicsWorld::Impl::CastNode{node->childs[0], e0}
                                                : PhysicsWorld::Impl::CastNode{node->childs[1], e1});
                } else if (hit0) {
                    stack.push_back({node->childs[0], e0});
                } else if (hit1) {
                    stack.push_back({node->childs[1], e1});
                }
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!w.ObjectMatches(object, cast.mask, cast.includeTriggers)) continue;
            w.ForEachCollider(object, [&](int collider) { CastCollider(w, cast, collider, object); });
        }
    }
}

CastState StartCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                    bool includeTriggers) {
    CastState cast;
    cast.from = ToBt(origin);
    cast.origin = origin;
    cast.direction = direction;
    cast.reach = maxDistance;
    cast.mask = layerMask;
    cast.includeTriggers = includeTriggers;
    return cast;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                uint32_t layerMask, bool includeTriggers) const {
    if (!PrepareCast("Raycast", origin, direction, maxDistance)) return std::nullopt;
    CastState cast = StartCast(origin, direction, maxDistance, layerMask, includeTriggers);
    CastThroughWorld(*impl, cast);
    if (!cast.found) return std::nullopt;
    return cast.best;
}

void PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                              bool includeTriggers, std::vector<RaycastHit>& hits) const {
    hits.clear();
    if (!PrepareCast("RaycastAll", origin, direction, maxDistance)) return;
    CastState cast = StartCast(origin, direction, maxDistance, layerMask, includeTriggers);
    cast.all = &hits;
    CastThroughWorld(*impl, cast);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider.index < b.collider.index;
    });
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, uint32_t layerMask, bool includeTriggers) const {
    if (!(std::isfinite(radius) && radius >= 0.0f)) {
        Log::Warning("Physics: SphereCast radius must be finite and not negative");
        return std::nullopt;
    }
    if (!PrepareCast("SphereCast", origin, direction, maxDistance)) return std::nullopt;
    CastState cast = StartCast(origin, direction, maxDistance, layerMask, includeTriggers);
    cast.radius = radius;
    CastThroughWorld(*impl, cast);
    if (!cast.found) return std::nullopt;
    return cast.best;
}

void PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask, bool includeTriggers,
                                 std::vector<ColliderId>& out) const {
    out.clear();
    if (!Finite(centre) || !(std::isfinite(radius) && radius >= 0.0f)) {
        Log::Warning("Physics: OverlapSphere given a non-finite centre or a bad radius");
        return;
    }
    impl->RefreshBoxes(layerMask);
    struct Collector : btDbvt::ICollide {
        const Impl* world;
        btVector3 centre;
        float radius;
        uint32_t mask;
        bool includeTriggers;
        std::vector<ColliderId>* out;

        void Process(const btDbvtNode* leaf) override {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!world->ObjectMatches(object, mask, includeTriggers)) return;
            world->ForEachCollider(object, [this](int collider) {
                if (!world->ColliderMatches(collider, mask, includeTriggers)) return;
                if (world->SurfaceDistance(static_cast<uint32_t>(collider), centre, radius) <= radius)
                    out->push_back(world->ColliderHandle(static_cast<uint32_t>(collider)));
            });
        }
    } collector;
    collector.world = impl.get();
    collector.centre = ToBt(centre);
    collector.radius = radius;
    collector.mask = layerMask;
    collector.includeTriggers = includeTriggers;
    collector.out = &out;
    const btDbvtVolume volume = btDbvtVolume::FromCR(collector.centre, radius);
    for (const btDbvt& set : impl->broadphase.m_sets)
        set.collideTVNoStackAlloc(set.m_root, volume, impl->nodeStack, collector);
    std::sort(out.begin(), out.end(), [](ColliderId a, ColliderId b) { return a.index < b.index; });
}

}  // namespace engine
