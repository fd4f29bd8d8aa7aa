// Contacts of PhysicsWorld: which pairs Bullet may test, what happens just before each internal
// tick, and turning the step's manifolds and trigger overlaps into enter, stay and exit events.
#include <algorithm>

#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_internal;

// Filters collision pairs in stages and turns what is left into contact events. PairFilter rejects
// whole objects in the broadphase, ChildShapesMayTouch rejects single shapes by layer, and
// PairAllowed applies the rules to two colliders when events are gathered. PreTick saves each
// body's velocity before the tick changes it. CollectEvents reads those velocities, sorts the
// pairs found in manifolds and trigger overlaps, and compares them with `pairs`, the list kept
// from its previous run. WakePartners and PurgePairs work on that same list, which must stay
// sorted between runs.
bool physics_internal::ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* world = static_cast<const PhysicsWorld::Impl*>(a->getUserPointer());
    // Shapes that do not both carry the same world pointer have no collider slots to compare, so
    // they are let through.
    if (world == nullptr || world != b->getUserPointer()) return true;
    const int ca = a->getUserIndex();
    const int cb = b->getUserIndex();
    if (ca < 0 || cb < 0) return true;
    return world->LayersTouch(world->colliders[ca].layer, world->colliders[cb].layer);
}

void physics_internal::PreTickCallback(btDynamicsWorld* world, btScalar dt) {
    static_cast<PhysicsWorld::Impl*>(world->getWorldUserInfo())->PreTick(dt);
}

bool physics_internal::PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                          btBroadphaseProxy* proxy1) const {
    // A body stands for all its solid colliders here, so this test is coarser than PairAllowed: it
    // may pass a pair of objects of which only some colliders can touch, and the later
    // per-collider tests sort those out.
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
            // These are unions over the body's solid colliders, built by RebuildBody. A body
            // without solid colliders has 0 for both and so pairs with nothing.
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
    // Keeps a trigger from reporting the body it sits on. The check for a body comes first because
    // two standalone colliders both hold -1 and would otherwise count as the same body.
    if (a.body >= 0 && a.body == b.body) return false;
    if ((a.layers & b.mask) == 0) return false;
    // A trigger pair needs a body on at least one side, of any kind; a solid pair goes on to the
    // next line and needs a dynamic one.
    if (a.trigger || b.trigger) return a.body >= 0 || b.body >= 0;
    return world.IsDynamic(a.body) || world.IsDynamic(b.body);
}

// Same rules as PairFilter, but for two exact colliders and with a check that both are still in
// the world. `trigger` is written only once the layer test has passed, so read it only when the
// result is true or set it beforehand.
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
    // A standalone object is one collider, so the child index is ignored.
    if (object->getUserIndex2() == ColliderObjectTag) return slot;
    if (object->getUserIndex2() != BodyObjectTag) return -1;
    const BodySlot& b = bodies[slot];
    // With a single collider used directly as the body's shape there is no compound, and the child
    // index says nothing about colliders.
    if (b.direct >= 0) return b.direct;
    if (childIndex < 0 || childIndex >= b.compound->getNumChildShapes()) return -1;
    return b.compound->getChildShape(childIndex)->getUserIndex();
}

// Dropped pairs produce no exit event, because CollectEvents makes exits from what it still finds
// in `pairs`. Erasing keeps the order of the rest, which the merge there depends on.
void PhysicsWorld::Impl::PurgePairs(uint32_t collider) {
    std::erase_if(pairs, [collider](const PairRecord& p) { return p.a == collider || p.b == collider; });
}

// Works from the pairs of the last CollectEvents, so it has to run before PurgePairs removes them.
// Both sides are woken, the collider's own body included.
void PhysicsWorld::Impl::WakePartners(uint32_t collider) {
    for (const PairRecord& p : pairs) {
        if (p.a != collider && p.b != collider) continue;
        for (uint32_t side : {p.a, p.b}) {
            const int body = colliders[side].body;
            if (body >= 0 && bodies[body].inWorld) bodies[body].body->activate(true);
        }
    }
}

void PhysicsWorld::Impl::PreTick(float dt) {
    for (BodySlot& b : bodies) {
        if (!b.inWorld) continue;
        btRigidBody* rb = b.body.get();
        // Taken before the solver runs, so that events report the speed at which things met and
        // not what was left after the bounce.
        b.stepVelocity = ToGlm(rb->getLinearVelocity());
        // Used up by a single tick: 10 rad/s² with a dt of 0.02 adds 0.2 rad/s once. A kinematic
        // body drops it unused, and a body out of the world keeps it until it is back.
        if (b.pendingAngularAcceleration != glm::vec3(0.0f)) {
            if (!b.kinematic)
                rb->setAngularVelocity(rb->getAngularVelocity() +
                                       ToBt(b.pendingAngularAcceleration * dt) * rb->getAngularFactor());
            b.pendingAngularAcceleration = glm::vec3(0.0f);
        }
    }
}

// Starts from the broadphase's box overlaps and lets Overlaps decide for each pair of colliders.
// Trigger pairs come from here alone, since the manifold loop in CollectEvents skips them.
void PhysicsWorld::Impl::CollectTriggerPairs() {
    const btBroadphasePairArray& overlapping = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < overlapping.size(); ++i) {
        const auto* o0 = static_cast<const btCollisionObject*>(overlapping[i].m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(overlapping[i].m_pProxy1->m_clientObject);
        // PlaceObject sets this flag on trigger objects, so a pair without it on either side
        // cannot hold a trigger and is skipped cheaply.
        if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)) continue;
        ForEachCollider(o0, [&](int c0) {
            ForEachCollider(o1, [&](int c1) {
                bool trigger = false;
                if (c0 < 0 || c1 < 0 || c0 == c1) return;
                if (!PairAllowed(static_cast<uint32_t>(c0), static_cast<uint32_t>(c1), trigger) || !trigger) return;
                if (!Overlaps(static_cast<uint32_t>(c0), static_cast<uint32_t>(c1))) return;
                PairRecord pair;
                // The lower index goes first, so colliders 9 and 4 give (4, 9) whichever way round
                // Bullet lists them.
                pair.a = static_cast<uint32_t>(std::min(c0, c1));
                pair.b = static_cast<uint32_t>(std::max(c0, c1));
                pair.trigger = true;
                nextPairs.push_back(pair);
            });
        });
    }
}

void PhysicsWorld::Impl::CollectEvents() {
    events.clear();
    points.clear();
    nextPairs.clear();

    // Manifolds that Bullet makes for predicted contacts also sit in the dispatcher's list. They
    // are sorted here so that the loop below can find and skip them by binary search, as nothing
    // has touched yet.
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
            // Bullet keeps points in a manifold while the surfaces are slightly apart; those with
            // a gap above ContactOffset do not count as touching.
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
                // An index and not a pointer, because `points` may move in memory as it grows.
                pair.firstPoint = static_cast<uint32_t>(points.size());
                nextPairs.push_back(pair);
                // Taken again after each push_back, which may have moved the records, and reset
                // for each manifold.
                run = &nextPairs.back();
            }
            ContactPoint point;
            // Bullet's normal lies on body 1 pointing towards body 0.
            point.normal = ToGlm(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            point.point = ToGlm((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            // Negative when the shapes overlap.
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
    // After sorting, neighbours that are not strictly in order are the same pair.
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
            // Joins all runs of one pair: runs of 2 points at 0 and 1 point at 7 become one span
            // of 3 points. `out` never passes `i`, so writing the result back in place does not
            // overwrite unread records.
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
        // The old buffer stays behind in `gatheredPoints`, so its capacity is used again.
        points.swap(gatheredPoints);
    }

    // Reads the collider slots as they are now, also for exits. Pairs of colliders that have left
    // the world must therefore be purged before, or a reused slot would lend its handle to an old
    // pair.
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
        // The span of an ended pair refers to the previous run's points, which are already
        // cleared, so it is not copied.
        if (!exiting) {
            e.firstPoint = p.firstPoint;
            e.pointCount = p.pointCount;
        }
        events.push_back(e);
    };
    // Walks both sorted lists together. With old pairs (1,2), (3,4) and new pairs (1,2), (2,5) it
    // emits a stay for (1,2), an enter for (2,5) and an exit for (3,4).
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < nextPairs.size()) {
        if (j == nextPairs.size() || (i < pairs.size() && before(pairs[i], nextPairs[j]))) {
            emit(pairs[i++], false, true);
        } else if (i == pairs.size() || before(nextPairs[j], pairs[i])) {
            emit(nextPairs[j++], true, false);
        } else {
            // A collider switched between solid and trigger while touching ends the old kind of
            // contact and begins the new one.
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


}  // namespace engine
