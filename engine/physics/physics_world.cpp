// The public face of PhysicsWorld: settings, lookups and the plain getters and setters. Shapes,
// placement, contacts and queries each have their own file beside this one.
#include "engine/physics/physics_world.h"

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_internal;

namespace {

// Whether a handle names a slot in use: in range, alive, and of the slot's current generation.
template <typename Slot, typename Id>
bool Live(const std::vector<Slot>& slots, Id id) {
    // The index test comes first, so a handle past the end never reaches slots[id.index]. The
    // generation test rejects a handle to an earlier user of the slot: one holding {3, 1} is
    // refused once slot 3 is at generation 2.
    return id.index < slots.size() && slots[id.index].alive && slots[id.index].generation == id.generation;
}

// The result points into the vector, so it holds only until that vector grows. Use it at once and
// keep the handle, not the pointer.
template <typename Slot, typename Id>
const Slot* Find(const std::vector<Slot>& slots, Id id, const char* what, const char* kind) {
    if (Live(slots, id)) return &slots[id.index];
    Log::Warning(std::string("Physics: ") + what + " given an unknown or destroyed " + kind);
    return nullptr;
}

// One field of a body or collider, or `fallback` when the lookup failed (and logged).
template <typename Slot, typename T>
T FieldOr(const Slot* slot, T Slot::*field, std::type_identity_t<T> fallback) {
    // std::type_identity_t keeps the fallback out of template deduction, so T comes from the field
    // alone and a plain 0 converts to uint64_t for user data.
    return slot ? slot->*field : fallback;
}

// Velocities, forces and torques act on dynamic bodies only: kinematic ones move by their poses.
BodySlot* DynamicBody(PhysicsWorld::Impl& w, BodyId id, const char* what) {
    BodySlot* b = w.FindBody(id, what);
    // A kinematic body gives null without a warning, while a bad handle has already been logged by
    // FindBody.
    return b && !b->kinematic ? b : nullptr;
}

// One NaN or infinite component refuses the whole vector, so the caller returns with the old state
// untouched.
bool FiniteArgument(glm::vec3 v, const char* what) {
    if (Finite(v)) return true;
    Log::Warning(std::string("Physics: ") + what + " given a non-finite vector; ignored");
    return false;
}

// A direction in the body's own axes turned into world axes; nothing for an unknown body.
std::optional<glm::vec3> InWorldAxes(const PhysicsWorld::Impl& w, BodyId id, glm::vec3 local, const char* what) {
    const BodySlot* b = w.FindBody(id, what);
    if (!b) return std::nullopt;
    // Only the rotation part of the transform is applied, since a direction must not pick up the
    // body's position.
    return ToGlm(b->body->getWorldTransform().getBasis() * ToBt(local));
}

}  // namespace

// The caller picks the fallback because defaults differ by quantity: SetDrag passes 0 for linear
// and 0.05 for angular drag, the same values a new BodySlot starts with.
float physics_internal::SaneNonNegative(float value, float fallback, const char* what) {
    if (std::isfinite(value) && value >= 0.0f) return value;
    Log::Warning(std::string("Physics: ") + what + " must be a finite value of zero or more; using " +
                 std::to_string(fallback));
    return fallback;
}

// Zero is refused along with negatives because Bullet reads a mass of zero as a static body.
float physics_internal::SaneMass(float mass) {
    if (std::isfinite(mass) && mass > 0.0f) return mass;
    Log::Warning("Physics: body mass must be finite and above zero; using 1");
    return 1.0f;
}

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
    // These two hooks are Bullet globals shared by every world in the process. They receive only
    // the two shapes, so the check has to find all it needs from the shapes themselves.
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    // The final true makes this a pre-tick callback, run before each internal step; `this` is
    // stored as the world's user pointer, the only way the free function can get back to this
    // Impl.
    world.setInternalTickCallback(&PreTickCallback, this, true);
    // Bullet now refreshes broadphase boxes only for active objects, so anything moved while
    // asleep or static needs its box updated by hand, as Step does for staleBodies.
    world.setForceUpdateAllAabbs(false);
    // Bad settings are repaired in the stored copy before any of them reach Bullet, so Settings()
    // reports the values really in use.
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
    // Starting from the fixed step lets Step skip the damping pass while callers keep to it: with
    // 0.02 here, Step(0.02) leaves damping alone and Step(0.01) recomputes it for each live body.
    dampingStep = settings.fixedStep;

    // These are starting capacities, not limits. When a slot vector outgrows its reserve the slots
    // move, but the Bullet objects sit behind unique_ptr and keep the addresses the world holds.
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

// Everything still registered must leave the world before it is freed: the slot vectors are
// declared after `world`, so they die first, and Bullet's own destructor would otherwise walk over
// dead objects.
PhysicsWorld::Impl::~Impl() {
    for (ColliderSlot& c : colliders)
        if (c.objectInWorld) world.removeCollisionObject(c.object.get());
    for (BodySlot& b : bodies)
        if (b.inWorld) world.removeRigidBody(b.body.get());
    // Bodies go before colliders because a body's shape may be, or may contain, a shape owned by a
    // collider slot. Left to member order, the colliders would be destroyed first.
    bodies.clear();
    colliders.clear();
}

PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::FindBody(BodyId id, const char* what) {
    // The const overload does the lookup for both; casting const away is valid because this Impl
    // was reached as non-const.
    return const_cast<BodySlot*>(static_cast<const Impl*>(this)->FindBody(id, what));
}

const PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::FindBody(BodyId id, const char* what) const {
    return Find(bodies, id, what, "body");
}

PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::FindCollider(ColliderId id, const char* what) {
    return const_cast<ColliderSlot*>(static_cast<const Impl*>(this)->FindCollider(id, what));
}

const PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::FindCollider(ColliderId id,
                                                                         const char* what) const {
    return Find(colliders, id, what, "collider");
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl(std::make_unique<Impl>(settings)) {}
// Defaulted here, where Impl is a complete type; the public header only declares it, and
// unique_ptr needs the full type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::Settings() const { return impl->settings; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    if (!FiniteArgument(gravity, "SetGravity")) return;
    impl->settings.gravity = gravity;
    // Bullet's world setter may also write the new vector into active bodies, so the loop that
    // applies each body's own gravity setting has to come after it.
    impl->world.setGravity(ToBt(gravity));
    for (BodySlot& b : impl->bodies) {
        if (!b.alive) continue;
        impl->UpdateGravity(b);
        // Bullet does not integrate sleeping bodies, so without this a resting one would ignore
        // the new gravity until something touched it.
        if (b.inWorld) b.body->activate(true);
    }
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= PhysicsLayerCount || b < 0 || b >= PhysicsLayerCount) {
        Log::Warning("Physics: SetLayersCollide given a layer outside 0-31; ignored");
        return;
    }
    // An unchanged entry returns early, which spares the cost of Reinsert.
    if (impl->settings.LayersCollide(a, b) == collide) return;
    impl->settings.SetLayersCollide(a, b, collide);
    // The broadphase consults its filter when a pair first overlaps, so changing the table alone
    // would leave existing pairs as they were. The table must hold the new value before this call.
    impl->Reinsert();
}

// Unlike the other lookups this one logs nothing, so it is the way to test a handle that may be
// stale.
bool PhysicsWorld::IsValid(BodyId id) const { return Live(impl->bodies, id); }

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
    BodySlot* b = impl->FindBody(id, "SetBodyEnabled");
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    // Poses set while away are a jump, not a motion to push things with.
    if (enabled && b->kinematic) b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
    // RefreshBody is given only the index and reads the new state from the slot, so `enabled` has
    // to be stored first.
    impl->RefreshBody(id.index);
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
    return FieldOr(impl->FindBody(id, "IsBodyEnabled"), &BodySlot::enabled, false);
}

uint64_t PhysicsWorld::BodyUserData(BodyId id) const {
    return FieldOr(impl->FindBody(id, "BodyUserData"), &BodySlot::userData, 0);
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetPose");
    return b ? ToPose(b->body->getWorldTransform()) : Pose{};
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetVelocity");
    return b ? ToGlm(b->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
    BodySlot* b = DynamicBody(*impl, id, "SetVelocity");
    if (!b || !FiniteArgument(velocity, "SetVelocity")) return;
    // The factor is 0 on frozen axes and 1 elsewhere, and Bullet's setter does not apply it: with
    // PositionY frozen, (3, 4, 5) is stored as (3, 0, 5). There is no inWorld test, unlike in
    // AddForce, so a disabled body takes the velocity too.
    b->body->setLinearVelocity(ToBt(velocity) * b->body->getLinearFactor());
    b->body->activate(true);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodySlot* b = impl->FindBody(id, "GetAngularVelocity");
    return b ? ToGlm(b->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 angularVelocity) {
    BodySlot* b = DynamicBody(*impl, id, "SetAngularVelocity");
    if (!b || !FiniteArgument(angularVelocity, "SetAngularVelocity")) return;
    // The angular factor drops rotation about frozen axes, which Bullet's setter would otherwise
    // accept.
    b->body->setAngularVelocity(ToBt(angularVelocity) * b->body->getAngularFactor());
    b->body->activate(true);
}

float PhysicsWorld::GetMass(BodyId id) const {
    // Read from the slot rather than from Bullet, which gives kinematic bodies no finite mass to
    // report.
    return FieldOr(impl->FindBody(id, "GetMass"), &BodySlot::mass, 0.0f);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodySlot* b = impl->FindBody(id, "SetMass");
    if (!b) return;
    b->mass = SaneMass(mass);
    impl->UpdateMassProps(*b);
    // Bullet keeps a body's gravity as a force, mass times acceleration, so it is worked out after
    // the new mass is in place.
    impl->UpdateGravity(*b);
    if (b->inWorld) b->body->activate(true);
}

void PhysicsWorld::SetDrag(BodyId id, float linearDrag, float angularDrag) {
    BodySlot* b = impl->FindBody(id, "SetDrag");
    if (!b) return;
    b->linearDrag = SaneNonNegative(linearDrag, 0.0f, "linear drag");
    b->angularDrag = SaneNonNegative(angularDrag, 0.05f, "angular drag");
    // Damping depends on the step length, so it is computed for the last one used; Step redoes it
    // if dt changes.
    impl->UpdateDamping(*b, impl->dampingStep);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodySlot* b = impl->FindBody(id, "SetUseGravity");
    if (!b) return;
    b->useGravity = useGravity;
    impl->UpdateGravity(*b);
    // A sleeping body must wake to start falling, or to settle anew without its weight.
    if (b->inWorld) b->body->activate(true);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    return FieldOr(impl->FindBody(id, "UsesGravity"), &BodySlot::useGravity, false);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodySlot* b = impl->FindBody(id, "SetKinematic");
    if (!b || b->kinematic == kinematic) return;
    b->kinematic = kinematic;
    btRigidBody* rb = b->body.get();
    // Velocity from the old mode must not carry over: a body turning dynamic starts from rest.
    StopMotion(*rb);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms; making them equal gives zero for the switch itself.
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->clearForces();
    // This lives in the slot, not in Bullet, so clearForces does not reach it.
    b->pendingAngularAcceleration = glm::vec3(0.0f);
    // Step leaves kinematic bodies in DISABLE_DEACTIVATION or ISLAND_SLEEPING. The plain setter
    // refuses to leave the first, so the state is forced; otherwise the body could never fall
    // asleep once dynamic.
    if (!kinematic) rb->forceActivationState(ACTIVE_TAG);
    impl->RefreshBody(id.index);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    return FieldOr(impl->FindBody(id, "IsKinematic"), &BodySlot::kinematic, false);
}

void PhysicsWorld::SetFreeze(BodyId id, Freeze freeze) {
    BodySlot* b = impl->FindBody(id, "SetFreeze");
    if (!b) return;
    b->freeze = freeze;
    btRigidBody* rb = b->body.get();
    rb->setLinearFactor(LinearFactor(freeze));
    rb->setAngularFactor(AngularFactor(freeze));
    // The new factors only limit later changes, so motion already under way on a newly frozen axis
    // is removed here: (2, 3, 0) with PositionX frozen becomes (0, 3, 0). The factors must be set
    // first, as they are read back.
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
    // A disabled body counts as not sleeping. A kinematic one that nothing moved before the last
    // step does count, since Step puts it in ISLAND_SLEEPING.
    return b && b->inWorld && b->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodySlot* b = impl->FindBody(id, "WakeUp");
    // On a kinematic body this lasts only until the next Step, which sets the state again from
    // placedByCode.
    if (b && b->inWorld) b->body->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* b = DynamicBody(*impl, id, "AddForce");
    // Forces on a body out of the world are dropped, not saved up for its return.
    if (!b || !b->inWorld || !FiniteArgument(force, "AddForce")) return;
    btRigidBody* rb = b->body.get();
    const btVector3 f = ToBt(force);
    // For mass 2, a vector of (10, 0, 0) and a 0.02 s step, the gain in x velocity before drag is
    // 0.1 for Force, 0.2 for Acceleration, 5 for Impulse and 10 for VelocityChange. The first two
    // gather until the step; the others act at once.
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(f); break;
        // Multiplying by the mass cancels the division Bullet makes when it integrates the force.
        case ForceMode::Acceleration: rb->applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange:
            // Bullet applies the linear factor to forces and impulses but not to a velocity set
            // directly, so frozen axes are masked here.
            rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor());
            break;
    }
    // A zero vector does not wake the body, so code that adds a force every step lets it sleep
    // while that force is zero.
    if (!f.isZero()) rb->activate(true);
}

void PhysicsWorld::AddRelativeForce(BodyId id, glm::vec3 force, ForceMode mode) {
    // Only the rotation happens here. AddForce looks the body up again and makes the kinematic,
    // in-world and finite checks, so a NaN is reported under its name.
    if (const auto world = InWorldAxes(*impl, id, force, "AddRelativeForce")) AddForce(id, *world, mode);
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    BodySlot* b = DynamicBody(*impl, id, "AddTorque");
    if (!b || !b->inWorld || !FiniteArgument(torque, "AddTorque")) return;
    btRigidBody* rb = b->body.get();
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(t); break;
        // Turning an angular acceleration into torque takes the inertia about the axis, not just
        // the mass, so requests are summed in the slot instead of going to Bullet here.
        case ForceMode::Acceleration: b->pendingAngularAcceleration += torque; break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor());
            break;
    }
    if (!t.isZero()) rb->activate(true);
}

void PhysicsWorld::AddRelativeTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    if (const auto world = InWorldAxes(*impl, id, torque, "AddRelativeTorque")) AddTorque(id, *world, mode);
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
    // A radius of zero or less skips this block, which keeps the full force and avoids dividing by
    // zero.
    if (radius > 0.0f) {
        const float distance = glm::length(position - centre);
        if (distance >= radius) return;
        // With radius 10, distance 4 and force 50 the falloff is 0.6, so a push of 30 is applied.
        falloff = 1.0f - distance / radius;
    }
    // Only the direction uses the lowered centre; the falloff above used the real one. For a
    // centre at the origin, a body at (3, 0, 0) and a modifier of 2, `away` is (3, 2, 0), so the
    // push tilts upwards.
    glm::vec3 away = position - (centre - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    // A body sitting on the lowered centre has no direction to be pushed in, so it goes straight
    // up instead of dividing by almost zero.
    away = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    // AddForce drops the push for kinematic bodies and those out of the world.
    AddForce(id, away * (force * falloff), mode);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return Live(impl->colliders, id); }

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
    // Of all the shape types, only a mesh is refreshed as having changed shape when the trigger
    // flag flips.
    impl->Refresh(id.index, c->type == ShapeType::Mesh);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderLayer");
    if (!c || c->layer == layer) return;
    // Layers serve as shift counts in LayersTouch, so one out of range must never be stored.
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
    // There is no test for an equal shape, so each call copies the data and refreshes the
    // geometry, which is worth avoiding every frame for large meshes.
    StoreShape(*c, shape);
    impl->Refresh(id.index, true);
}

void PhysicsWorld::SetColliderCenter(ColliderId id, glm::vec3 center) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderCenter");
    // A NaN never compares equal, so it always gets as far as the finite check.
    if (!c || c->center == center || !FiniteArgument(center, "SetColliderCenter")) return;
    c->center = center;
    // The centre is an offset in unscaled units that LocalTransform multiplies by the scale: (1,
    // 0, 0) at scale 2 sits 2 units out. The geometry itself is unchanged, hence false.
    impl->Refresh(id.index, false);
}

void PhysicsWorld::SetColliderScale(ColliderId id, glm::vec3 scale) {
    ColliderSlot* c = impl->FindCollider(id, "SetColliderScale");
    if (!c || c->scale == scale || !FiniteArgument(scale, "SetColliderScale")) return;
    c->scale = scale;
    // The scale is stored first because both calls take only the index. The full refresh runs only
    // when the shape could not be rescaled where it is.
    if (!impl->RescaleInPlace(id.index)) impl->Refresh(id.index, true);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
    return FieldOr(impl->FindCollider(id, "IsColliderEnabled"), &ColliderSlot::enabled, false);
}

bool PhysicsWorld::IsColliderTrigger(ColliderId id) const {
    return FieldOr(impl->FindCollider(id, "IsColliderTrigger"), &ColliderSlot::isTrigger, false);
}

int PhysicsWorld::ColliderLayer(ColliderId id) const {
    return FieldOr(impl->FindCollider(id, "ColliderLayer"), &ColliderSlot::layer, 0);
}

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    const ColliderSlot* c = impl->FindCollider(id, "ColliderBody");
    // A collider without a body and a failed lookup both give a default handle; only the second
    // logs.
    return c ? impl->BodyHandle(c->body) : BodyId{};
}

uint64_t PhysicsWorld::ColliderUserData(ColliderId id) const {
    return FieldOr(impl->FindCollider(id, "ColliderUserData"), &ColliderSlot::userData, 0);
}

bool PhysicsWorld::IsColliderInWorld(ColliderId id) const {
    return FieldOr(impl->FindCollider(id, "IsColliderInWorld"), &ColliderSlot::inWorld, false);
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl;
    if (!(std::isfinite(dt) && dt > 0.0f)) {
        Log::Warning("Physics: Step given a time step that is not above zero; nothing simulated");
        // Clearing the lists stops callers from handling the previous step's events twice. `pairs`
        // is kept, so what was touching is still known at the next real step.
        w.events.clear();
        w.points.clear();
        return;
    }
    if (dt != w.dampingStep) {
        w.dampingStep = dt;
        for (BodySlot& b : w.bodies)
            if (b.alive) w.UpdateDamping(b, dt);
    }
    // A kinematic body nothing moved since the last step sleeps through this one, so what rests
    // on it or in it (chunks in the tank, carried along with it) can sleep too; one moved wakes
    // and, through its contacts, what it meets.
    for (BodySlot& b : w.bodies) {
        if (!b.inWorld || !b.kinematic) continue;
        btRigidBody* rb = b.body.get();
        const int state = b.placedByCode ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
        // Forced because Bullet's plain setter will not move an object out of
        // DISABLE_DEACTIVATION.
        if (rb->getActivationState() != state) rb->forceActivationState(state);
        // The mark covers a single step, so a body must be moved again before the next one to stay
        // awake.
        b.placedByCode = false;
    }
    // Bullet refreshes the boxes of everything awake as the step begins; a sleeper carried
    // along has its box taken here.
    for (uint32_t i : w.staleBodies) {
        BodySlot& b = w.bodies[i];
        // A body listed twice is handled once, since boxStale is cleared on the first pass; one
        // that has left the world or woken since is skipped. This must happen before the step
        // looks for overlapping pairs.
        if (b.boxStale && b.inWorld && !b.body->isActive()) w.world.updateSingleAabb(b.body.get());
        b.boxStale = false;
    }
    w.staleBodies.clear();
    // Zero substeps puts Bullet in variable-step mode: it simulates dt in one piece, with no time
    // accumulator of its own.
    w.world.stepSimulation(dt, 0, dt);
    w.stepMovedBodies = true;
    // Triggers on a body are separate Bullet objects that the step does not carry along. They are
    // brought to the body's new pose before CollectEvents tests overlaps; kinematic and sleeping
    // bodies were not moved by the step.
    for (BodySlot& b : w.bodies)
        if (b.inWorld && b.hasTriggerObjects && !b.kinematic && b.body->isActive()) w.SyncTriggers(b);
    w.CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const { return impl->events; }

const std::vector<ContactPoint>& PhysicsWorld::ContactPoints() const { return impl->points; }

std::span<const ContactPoint> PhysicsWorld::Points(const ContactEvent& event) const {
    // The sum is made in size_t so it cannot wrap in 32 bits. An event whose range runs past the
    // current points gives an empty span: firstPoint 8 with pointCount 4 needs at least 12 points.
    if (static_cast<size_t>(event.firstPoint) + event.pointCount > impl->points.size()) return {};
    return {impl->points.data() + event.firstPoint, event.pointCount};
}

}  // namespace engine
