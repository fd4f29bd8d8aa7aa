// Placement of PhysicsWorld's bodies and colliders in the Bullet world: creating and destroying
// them, putting a body's solid colliders together as its shape, standing colliders alone, moving
// and teleporting bodies, and taking things out and back in as they change.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

// Poses from callers are normalised; a broken one is refused with a log line.
bool SanePose(Pose& pose, const char* what) {
    const float len = glm::length(pose.rotation);
    // A NaN length would pass the comparison with 1e-6, hence the separate test for finiteness.
    // The pose is left as it was when refused.
    if (!Finite(pose.position) || !std::isfinite(len) || len < 1e-6f) {
        Log::Warning(std::string("Physics: ") + what + " given a non-finite or degenerate pose; ignored");
        return false;
    }
    pose.rotation /= len;
    return true;
}

bool IsIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    // The absolute value matters because q and -q are the same rotation. The offset may be up to
    // about a micrometre.
    return t.getOrigin().length2() < 1e-12f && std::abs(q.w()) > 1.0f - 1e-7f;
}

float DampingFor(float drag, float dt) {
    // A step of zero would divide by zero below. With drag 1 and dt 0.5 the result is 1 - 1.5^-2,
    // about 0.556, and Bullet's (1 - 0.556)^0.5 gives back 1 / 1.5.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // Bullet scales velocity by (1 - d)^dt per step; match v *= 1 / (1 + drag * dt).
    return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

// Reuses the most recently freed slot, or grows the list by one.
template <typename Slot>
uint32_t TakeSlot(std::vector<Slot>& slots, std::vector<uint32_t>& freeSlots) {
    if (freeSlots.empty()) {
        // Growing may move the whole list, so callers must take references to slots after this
        // call. A reused slot still holds its former values, which is why the create methods set
        // the fields again.
        slots.emplace_back();
        return static_cast<uint32_t>(slots.size() - 1);
    }
    const uint32_t index = freeSlots.back();
    freeSlots.pop_back();
    return index;
}

// Handles to a retired slot read as stale from now on; its index is free for the next one.
template <typename Slot>
void RetireSlot(std::vector<Slot>& slots, std::vector<uint32_t>& freeSlots, uint32_t index) {
    Slot& slot = slots[index];
    slot.alive = false;
    slot.inWorld = false;
    // Zero is skipped when the counter wraps, so a retired slot never carries generation 0.
    if (++slot.generation == 0) slot.generation = 1;
    freeSlots.push_back(index);
}

// Changes part of a body's pose, keeping the rest: kinematic bodies move there over the next
// step, dynamic ones jump.
template <typename Change>
void MoveBody(PhysicsWorld& world, PhysicsWorld::Impl& w, BodyId id, const char* what, Change change) {
    const BodySlot* b = w.FindBody(id, what);
    if (!b) return;
    // SetPose and Teleport write this transform at once, so a MovePosition followed by a
    // MoveRotation before the next step adds up instead of the second undoing the first.
    Pose pose = ToPose(b->body->getWorldTransform());
    change(pose);
    if (b->kinematic) world.SetPose(id, pose);
    else world.Teleport(id, pose);
}

}  // namespace

// Takes the body out of the world and strips its shape down to an empty compound. It neither wakes
// partners nor purges pairs; callers do that where needed. Calling it twice does no harm.
void PhysicsWorld::Impl::TakeBodyOut(uint32_t index) {
    BodySlot& b = bodies[index];
    if (b.inWorld) {
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    // The body may have been using a collider's shape directly. It must let go of it before that
    // shape is rebuilt or released.
    b.body->setCollisionShape(b.compound.get());
    b.direct = -1;
    for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        // Triggers on the body have their own object and are not part of its shape, so they are
        // left alone.
        if (c.shapeOwner == static_cast<int>(index)) {
            c.shapeOwner = -1;
            c.childIndex = -1;
            c.inWorld = c.objectInWorld;
        }
    }
}

// Builds the body's shape, filter masks, mass and flags from its current colliders and puts it
// back if enabled. It starts from TakeBodyOut, so it can be called in any state, but pairs of
// colliders that drop out are left to Refresh and RefreshBody.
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
    // A lone collider without any offset serves as the body's shape itself, which also makes
    // continuous collision possible in UpdateCcd. With an offset it needs a compound, since a
    // Bullet shape has no transform of its own.
    if (scratchSolids.size() == 1 && IsIdentity(LocalTransform(colliders[scratchSolids[0]]))) {
        b.direct = static_cast<int>(scratchSolids[0]);
        rb->setCollisionShape(colliders[b.direct].shape.get());
    } else {
        for (uint32_t ci : scratchSolids)
            b.compound->addChildShape(LocalTransform(colliders[ci]), colliders[ci].shape.get());
        rb->setCollisionShape(b.compound.get());
    }
    // The order matches the one in which children were added, so childIndex is the collider's
    // place in the compound.
    for (size_t i = 0; i < scratchSolids.size(); ++i) {
        ColliderSlot& c = colliders[scratchSolids[i]];
        c.shapeOwner = static_cast<int>(index);
        c.childIndex = static_cast<int>(i);
        // Colliders on layers 0 and 3 give 0b1001. PairFilter reads these masks, so they must be
        // complete before the body is added to the world.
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

    // A disabled body still has its shape built and its colliders marked as owned by it; it just
    // stays out of the world.
    if (b.enabled) {
        // Bullet does not put a body in DISABLE_DEACTIVATION to sleep, so one that has turned
        // dynamic must be taken out of that state by force.
        if (b.kinematic) {
            // Awake for its first step in the world, to wake what it arrives among.
            rb->forceActivationState(DISABLE_DEACTIVATION);
            b.placedByCode = true;
        }
        else if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        // Both Bullet masks are left open because PairFilter does the layer filtering.
        world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        // Bullet turns the gravity given into a force using the body's mass, so this comes after
        // UpdateMassProps.
        UpdateGravity(b);
        rb->activate(true);
        b.inWorld = true;
    }
    for (uint32_t ci : scratchSolids) colliders[ci].inWorld = b.inWorld;
}

// Handles colliders that have a Bullet object of their own: static ones and triggers on bodies.
// For a solid collider on a body it removes any such object and takes inWorld from the body that
// owns its shape.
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

    // The object outlives being taken out of the world and is used again the next time the
    // collider is placed.
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c.object.get();
    o->setCollisionShape(c.shape.get());
    o->setUserIndex(static_cast<int>(index));
    o->setUserIndex2(ColliderObjectTag);
    // CollectTriggerPairs recognises triggers by this flag.
    int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o->setCollisionFlags(flags);
    // The stored pose is relative to the body if there is one, and a world pose otherwise.
    const btTransform t = onBody ? bodies[c.body].body->getWorldTransform() * LocalTransform(c) : LocalTransform(c);
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    // Bullet never simulates these: static ones rest, triggers on bodies are moved by SyncTriggers.
    o->forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    c.objectInWorld = true;
    c.inWorld = true;
}

// Brings one collider's place in the world in line with its fields after a change. The order
// counts: first wake what touched it, then detach it, then rebuild the shape, then put things
// back.
void PhysicsWorld::Impl::Refresh(uint32_t index, bool shapeChanged) {
    ColliderSlot& c = colliders[index];
    const bool wasIn = c.inWorld;
    btVector3 oldMin(0, 0, 0), oldMax(0, 0, 0);
    const bool wasStatic = c.objectInWorld && c.body < 0;
    // The old box is measured while the object is still in place; it is used at the end to wake
    // bodies that may have rested on it.
    if (wasStatic) c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), oldMin, oldMax);
    WakePartners(index);

    if (c.objectInWorld) {
        world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
        c.inWorld = false;
    }
    const int oldOwner = c.shapeOwner;
    // Must come before BuildShape, so that the body does not hold on to a shape that is being
    // replaced.
    if (oldOwner >= 0) TakeBodyOut(static_cast<uint32_t>(oldOwner));
    if (shapeChanged) BuildShape(index);

    // The shape may still belong to a former body after SetColliderBody; that one is rebuilt
    // without the collider.
    if (oldOwner >= 0 && oldOwner != c.body) RebuildBody(static_cast<uint32_t>(oldOwner));
    if (c.body >= 0 && !c.isTrigger) RebuildBody(static_cast<uint32_t>(c.body));
    else PlaceObject(index);
    // A solid collider that became a trigger on the same body: PlaceObject gave it its own object,
    // and the body now needs its shape built without it.
    if (oldOwner >= 0 && oldOwner == c.body && c.isTrigger) RebuildBody(static_cast<uint32_t>(oldOwner));
    if (c.body >= 0) {
        BodySlot& b = bodies[c.body];
        b.hasTriggerObjects = false;
        for (uint32_t ci : b.colliders) b.hasTriggerObjects |= colliders[ci].objectInWorld;
    }

    // Pairs go only if the collider really left. One that went out and came straight back keeps
    // them, so a lasting contact continues as a stay and not as an exit and enter.
    if (wasIn && !c.inWorld) PurgePairs(index);
    if (wasStatic) WakeInBox(oldMin, oldMax);
    // A static collider that appears or changes can also push into sleeping bodies.
    if (c.objectInWorld && c.body < 0) {
        btVector3 min, max;
        c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), min, max);
        WakeInBox(min, max);
    }
}

// Does for a whole body what Refresh does for one collider, rebuilding the body once instead of
// once per collider. Unlike Refresh, it wakes no partners.
void PhysicsWorld::Impl::RefreshBody(uint32_t index) {
    BodySlot& b = bodies[index];
    for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        // Remembered before anything is removed, because the purge at the end needs to know which
        // colliders were in the world.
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
        // Solid colliders already got their inWorld from RebuildBody.
        if (colliders[ci].isTrigger) PlaceObject(ci);
        b.hasTriggerObjects |= colliders[ci].objectInWorld;
    }
    for (uint32_t ci : b.colliders)
        if (colliders[ci].wasInWorld && !colliders[ci].inWorld) PurgePairs(ci);
}

// Relies on `direct` and the compound being up to date, so it runs after the shape is set. The
// centre of mass stays at the body's origin wherever the colliders are.
void PhysicsWorld::Impl::UpdateMassProps(BodySlot& b) {
    btRigidBody* rb = b.body.get();
    if (b.kinematic) {
        // Bullet treats zero mass as immovable, so contacts cannot push a kinematic body.
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->updateInertiaTensor();
        return;
    }
    // A solid cube has m * (1 + 1) / 12 on each axis, which makes 1 for a mass of 6.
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
            // Mass is shared out by volume: volumes 1 and 3 with a mass of 8 get 2 and 6. If no
            // child has any volume, all get equal shares instead of a division by zero.
            const float share = totalVolume > 0.0f ? c.volume / totalVolume : 1.0f / static_cast<float>(n);
            const float m = b.mass * share;
            btVector3 local;
            c.shape->calculateLocalInertia(m, local);
            const btTransform& t = b.compound->getChildTransform(i);
            const glm::mat3 r = glm::mat3_cast(ToGlm(t.getRotation()));
            // The child's inertia is known along its own axes; this turns it to the body's axes.
            glm::mat3 tensor = r * glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0),
                                             glm::vec3(0, 0, local.z())) * glm::transpose(r);
            const glm::vec3 d = ToGlm(t.getOrigin());
            // Parallel axis theorem, moving the inertia to the body's origin. A mass of 3 at (2,
            // 0, 0) adds nothing about x and 12 about y and z.
            tensor += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
            sum += tensor;
        }
        // Bullet takes inertia as three values along the body's axes, so the off-diagonal terms
        // are dropped.
        inertia = btVector3(sum[0][0], sum[1][1], sum[2][2]);
    }
    rb->setMassProps(b.mass, inertia);
    // Refreshes the inverse inertia in world axes, which Bullet keeps separately.
    rb->updateInertiaTensor();
}

void PhysicsWorld::Impl::UpdateCcd(BodySlot& b) {
    btRigidBody* rb = b.body.get();
    float radius = 0.0f;
    if (b.continuousCollision && !b.kinematic && b.direct >= 0) radius = colliders[b.direct].innerRadius;
    rb->setCcdMotionThreshold(radius);
    rb->setCcdSweptSphereRadius(0.9f * radius);
}

// The factors hold for this step length only and must be worked out again when it changes.
void PhysicsWorld::Impl::UpdateDamping(BodySlot& b, float dt) {
    b.body->setDamping(DampingFor(b.linearDrag, dt), DampingFor(b.angularDrag, dt));
}

void PhysicsWorld::Impl::UpdateGravity(BodySlot& b) {
    const bool pulled = b.useGravity && !b.kinematic;
    b.body->setGravity(pulled ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

// Triggers on a body are separate Bullet objects that do not follow it by themselves, so this must
// run whenever the body's transform has changed.
void PhysicsWorld::Impl::SyncTriggers(BodySlot& b) {
    if (!b.hasTriggerObjects) return;
    const btTransform& bodyTransform = b.body->getWorldTransform();
    for (uint32_t ci : b.colliders) {
        ColliderSlot& c = colliders[ci];
        if (!c.objectInWorld) continue;
        const btTransform t = bodyTransform * LocalTransform(c);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        // Without this the broadphase would go on pairing the trigger by its old box.
        world.updateSingleAabb(c.object.get());
    }
}

void PhysicsWorld::Impl::MarkBoxStale(uint32_t body) {
    BodySlot& b = bodies[body];
    // The flag keeps a body from being listed twice. One out of the world has no box to refresh.
    if (b.boxStale || !b.inWorld) return;
    b.boxStale = true;
    staleBodies.push_back(body);
}

// Wakes by box and not by exact shape, so a body that is merely close may wake too.
void PhysicsWorld::Impl::WakeInBox(const btVector3& min, const btVector3& max) {
    struct Waker : btDbvt::ICollide {
        void Process(const btDbvtNode* leaf) override {
            auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex2() == BodyObjectTag) object->activate(true);
        }
    } waker;
    const btDbvtVolume volume = btDbvtVolume::FromMM(min, max);
    // The broadphase keeps moving and resting objects in separate trees. A sleeping body may be in
    // either, so both are searched.
    for (btDbvt& set : broadphase.m_sets) set.collideTVNoStackAlloc(set.m_root, volume, nodeStack, waker);
}

// After a layer-matrix change every pair must be filtered again.
void PhysicsWorld::Impl::Reinsert() {
    // Bodies bring their own colliders along, so the second loop handles just the standalone ones.
    for (uint32_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].alive) RefreshBody(i);
    for (uint32_t i = 0; i < colliders.size(); ++i)
        if (colliders[i].alive && colliders[i].body < 0) Refresh(i, false);
    for (BodySlot& b : bodies)
        if (b.inWorld) b.body->activate(true);
}

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *impl;
    Pose pose = desc.pose;
    // A broken pose does not stop the creation; the body starts at the default pose.
    if (!SanePose(pose, "CreateBody")) pose = Pose{};
    const uint32_t index = TakeSlot(w.bodies, w.freeBodies);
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
    // The inertia is a placeholder until RebuildBody works out the real one. There is no motion
    // state, so the body's own world transform is the one to read and write.
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), btVector3(1, 1, 1));
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = b.body.get();
    // The index and tag lead back from a Bullet object to its slot. PairFilter and ColliderOf read
    // them, so they must be set before RebuildBody adds the body.
    rb->setUserIndex(static_cast<int>(index));
    rb->setUserIndex2(BodyObjectTag);
    // Stops Bullet from applying the world's gravity; UpdateGravity sets it for each body.
    rb->setFlags(BT_DISABLE_WORLD_GRAVITY);
    rb->setSleepingThresholds(0.15f, 0.15f);
    const btTransform t = ToBt(pose);
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    w.RebuildBody(index);
    if (!b.kinematic) {
        const glm::vec3 v = Finite(desc.velocity) ? desc.velocity : glm::vec3(0.0f);
        const glm::vec3 av = Finite(desc.angularVelocity) ? desc.angularVelocity : glm::vec3(0.0f);
        // The factors were set from `freeze` in RebuildBody, so velocity along a frozen axis
        // becomes zero.
        rb->setLinearVelocity(ToBt(v) * rb->getLinearFactor());
        rb->setAngularVelocity(ToBt(av) * rb->getAngularFactor());
    }
    return w.BodyHandle(static_cast<int>(index));
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl;
    BodySlot* b = w.FindBody(id, "DestroyBody");
    if (!b) return;
    // Copied now because the body is deleted before the method ends.
    const btTransform bodyTransform = b->body->getWorldTransform();
    // Ending the body ends its pairs silently; its colliders carry on as static ones.
    b->enabled = false;
    // With `enabled` off this takes the body and its triggers out and purges their pairs.
    w.RefreshBody(id.index);
    // RefreshBody has just built the shape again from the solid colliders, even though the body is
    // disabled. This second call releases them and must come while the body's list still names
    // them.
    w.TakeBodyOut(id.index);
    // Swapped with a kept list rather than moved out, so the capacity of both circulates and
    // pooled objects switching on and off do not allocate.
    std::vector<uint32_t>& orphans = w.orphanScratch;
    orphans.clear();
    orphans.swap(w.bodies[id.index].colliders);
    for (uint32_t ci : orphans) {
        ColliderSlot& c = w.colliders[ci];
        // The local pose becomes a world pose: a collider at x = 2 on a body at x = 10 ends up at
        // 12.
        c.pose = ToPose(bodyTransform * ToBt(c.pose));
        c.body = -1;
        w.Refresh(ci, c.type == ShapeType::Mesh);
    }
    BodySlot& slot = w.bodies[id.index];
    // The body goes first, as it still points at the compound.
    slot.body.reset();
    slot.compound.reset();
    RetireSlot(w.bodies, w.freeBodies, id.index);
}

namespace {

// A jump to the pose: a kinematic body loses its motion, a dynamic one is woken only when asked
// (a body carried along by its parent is not).
void Place(PhysicsWorld::Impl& w, BodyId id, const char* what, const Pose& target, bool wake) {
    BodySlot* b = w.FindBody(id, what);
    Pose pose = target;
    if (!b || !SanePose(pose, what)) return;
    btRigidBody* rb = b->body.get();
    const btTransform t = ToBt(pose);
    rb->setWorldTransform(t);
    // Bullet works out a kinematic body's velocity from the gap between this transform and the
    // world transform. Setting both makes the move a jump without speed.
    rb->setInterpolationWorldTransform(t);
    if (b->kinematic) {
        StopMotion(*rb);
        if (wake) b->placedByCode = true;  // awake for the next step
    } else if (wake) {
        rb->activate(true);
    }
    // The step takes the boxes of awake bodies anew and a sleeper's just before; a query before
    // then refreshes it if it looks at the body's layers.
    w.MarkBoxStale(id.index);
    // Triggers have their own objects, so they are moved along here and not left behind until the
    // next step.
    w.SyncTriggers(*b);
}

}  // namespace

void PhysicsWorld::Teleport(BodyId id, const Pose& target) { Place(*impl, id, "Teleport", target, true); }

// Neither woken nor kept awake: one at rest within its parent falls asleep as it would if the
// parent stood still.
void PhysicsWorld::Carry(BodyId id, const Pose& target) { Place(*impl, id, "Carry", target, false); }

void PhysicsWorld::SetPose(BodyId id, const Pose& target) {
    BodySlot* b = impl->FindBody(id, "SetPose");
    Pose pose = target;
    if (!b || !SanePose(pose, "SetPose")) return;
    const Pose current = ToPose(b->body->getWorldTransform());
    // Setting the same pose again does nothing, so repeating it every frame does not keep a
    // resting dynamic body awake. The absolute value treats q and -q as equal.
    if (glm::all(glm::epsilonEqual(current.position, pose.position, 1e-6f)) &&
        std::abs(glm::dot(current.rotation, pose.rotation)) > 1.0f - 1e-7f)
        return;
    if (!b->kinematic) {
        Teleport(id, pose);
        return;
    }
    // Bullet derives the body's velocity from this move during the next step.
    b->body->setWorldTransform(ToBt(pose));
    // The interpolation transform stays at the old pose, and that difference is what gives the
    // body its velocity, unlike in Place.
    b->placedByCode = true;
    impl->MarkBoxStale(id.index);
    impl->SyncTriggers(*b);
}

void PhysicsWorld::MovePosition(BodyId id, glm::vec3 position) {
    MoveBody(*this, *impl, id, "MovePosition", [&](Pose& pose) { pose.position = position; });
}

void PhysicsWorld::MoveRotation(BodyId id, glm::quat rotation) {
    MoveBody(*this, *impl, id, "MoveRotation", [&](Pose& pose) { pose.rotation = rotation; });
}

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    Impl& w = *impl;
    int body = -1;
    if (desc.body) {
        if (IsValid(desc.body)) body = static_cast<int>(desc.body.index);
        else Log::Warning("Physics: CreateCollider given an unknown or destroyed body; the collider is static");
    }
    const uint32_t index = TakeSlot(w.colliders, w.freeColliders);
    ColliderSlot& c = w.colliders[index];
    c.alive = true;
    StoreShape(c, desc.shape);
    c.center = Finite(desc.center) ? desc.center : glm::vec3(0.0f);
    c.pose = desc.pose;
    if (!SanePose(c.pose, "CreateCollider")) c.pose = Pose{};
    c.scale = Finite(desc.scale) ? desc.scale : glm::vec3(1.0f);
    c.layer = desc.layer;
    // The layer is used as a shift count for the masks, so it has to be in range before Refresh.
    if (c.layer < 0 || c.layer >= PhysicsLayerCount) {
        Log::Warning("Physics: collider layer " + std::to_string(c.layer) + " is out of range 0-31; using 0");
        c.layer = 0;
    }
    c.isTrigger = desc.isTrigger;
    c.enabled = desc.enabled;
    c.body = body;
    c.userData = desc.userData;
    // A reused slot may hold old values, and Refresh reads these fields to find out what to remove
    // first.
    c.objectInWorld = false;
    c.shapeOwner = -1;
    c.childIndex = -1;
    c.inWorld = false;
    // Must come before Refresh, because RebuildBody gathers its solid colliders from this list.
    if (body >= 0) w.bodies[body].colliders.push_back(index);
    w.Refresh(index, true);
    return w.ColliderHandle(index);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl& w = *impl;
    ColliderSlot* c = w.FindCollider(id, "DestroyCollider");
    if (!c) return;
    // Disabling it first lets Refresh do the removal: partners wake, the body is rebuilt without
    // it and its pairs are purged without exit events.
    c->enabled = false;
    w.Refresh(id.index, false);
    ColliderSlot& slot = w.colliders[id.index];
    // Not before Refresh, since TakeBodyOut finds the colliders it has to release through this
    // list.
    if (slot.body >= 0) std::erase(w.bodies[slot.body].colliders, id.index);
    // The object points at the shape, so it goes before the shape is released.
    slot.object.reset();
    w.ReleaseShape(slot);
    slot.vertices = {};
    slot.indices = {};
    slot.body = -1;
    RetireSlot(w.colliders, w.freeColliders, id.index);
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
    // A trigger on a body has its own object, so moving that is enough and the body keeps its
    // shape and mass.
    if (c->objectInWorld) {
        w.SyncTriggers(b);
        return;
    }
    if (c->shapeOwner < 0) return;  // out of the world for now; the pose applies when it returns
    // The new pose may change which kind of shape the body needs, as decided in RebuildBody. These
    // checks cover both directions.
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
    // The distance of each child from the origin is part of the inertia, so a moved child changes
    // it.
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
    // The pose is stored, and PlaceObject uses it when the collider returns to the world.
    if (!c->objectInWorld) return;
    Impl& w = *impl;
    btVector3 min, max;
    // Bodies at the old place are woken before the move, as they may lose their support, and those
    // at the new place after it.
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
    // Measured before the body changes, so that the collider stays where it is in the world. From
    // a body at x = 10 with local x = 2 to a body at x = 5, the new local x is 7.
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
    // Refresh finds the former body through shapeOwner, which still names it if the collider was
    // part of its shape.
    w.Refresh(id.index, c->type == ShapeType::Mesh);
}

}  // namespace engine
