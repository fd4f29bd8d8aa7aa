/*
 * Keeps the fields of a body component and its counterpart in the physics backend in step. Setters
 * store the value in the field first and forward it only if a backend body exists, so a value set
 * without one is kept and goes out through Desc, which packs the same fields into one description.
 * Velocities, forces and sleep state have no field here: without a body those calls do nothing, or
 * return zero or false. Enabling and disabling the component register and unregister it with the
 * physics system.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics_system.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// Lets data files give constraints as a list of names whose bits are joined: FreezePositionX with
// FreezeRotationY gives 1 | 16 = 17. A specialisation has to come before the first use that would
// instantiate the general template, so keep it above Describe.
template <>
struct IsFlagsEnum<RigidbodyConstraints> : std::true_type {};

namespace {
PhysicsWorld* Backend(const RigidBody& b) {
    auto* physics = PhysicsSystem::Instance();
    return physics && b.handle ? &physics->Backend() : nullptr;
}
}  // namespace

void RigidBody::Describe(TypeBuilder<RigidBody>& type) {
    // RegisterEnum replaces the whole table, so a second run leaves no duplicates. The combined
    // names match their exact values 7, 56 and 63; a mix such as 9 has no entry, and looking up
    // its name gives an empty text.
    RegisterEnum<RigidbodyConstraints>({
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    });
    // These strings are the keys that data files and event bindings use, so renaming one breaks
    // the files that mention it. Fields are bound to the members themselves: reading one doesn't
    // pass through its setter.
    type.Field("mass", &RigidBody::mass)
        .Field("drag", &RigidBody::drag)
        .Field("angularDrag", &RigidBody::angularDrag)
        .Field("useGravity", &RigidBody::useGravity)
        .Field("isKinematic", &RigidBody::isKinematic)
        .Field("continuousCollision", &RigidBody::continuousCollision)
        .Field("constraints", &RigidBody::constraints)
        .Method("SetKinematic", &RigidBody::SetKinematic)
        .Method("SetUseGravity", &RigidBody::SetUseGravity)
        .Method("WakeUp", &RigidBody::WakeUp);
}

BodyDesc RigidBody::Desc() const {
    BodyDesc d;
    d.pose = {transform.Position(), transform.Rotation()};
    d.mass = mass;
    d.linearDrag = drag;
    d.angularDrag = angularDrag;
    d.useGravity = useGravity;
    d.isKinematic = isKinematic;
    d.continuousCollision = continuousCollision;
    // The bits pass through unchanged, so Freeze has to number its flags as RigidbodyConstraints
    // does: FreezeRotationY arrives as 16.
    d.freeze = static_cast<Freeze>(static_cast<uint8_t>(constraints));
    return d;
}

void RigidBody::OnEnable() {
    if (auto* physics = PhysicsSystem::Instance()) physics->Register(*this);
}

void RigidBody::OnDisable() {
    if (auto* physics = PhysicsSystem::Instance()) physics->Unregister(*this);
}

void RigidBody::SetMass(float value) {
    mass = value;
    if (auto* w = Backend(*this)) w->SetMass(handle, value);
}
void RigidBody::SetDrag(float value) {
    drag = value;
    // The backend takes both drags in one call, so the unchanged one is sent along from its field.
    if (auto* w = Backend(*this)) w->SetDrag(handle, drag, angularDrag);
}
void RigidBody::SetAngularDrag(float value) {
    angularDrag = value;
    if (auto* w = Backend(*this)) w->SetDrag(handle, drag, angularDrag);
}
void RigidBody::SetUseGravity(bool value) {
    useGravity = value;
    if (auto* w = Backend(*this)) w->SetUseGravity(handle, value);
}
void RigidBody::SetKinematic(bool value) {
    // Setting the same value again must stop here, as the steps below would move the body to its
    // transform.
    if (isKinematic == value) return;
    isKinematic = value;
    if (auto* w = Backend(*this)) {
        // The body starts from where its transform is now.
        w->Teleport(handle, {transform.Position(), transform.Rotation()});
        w->SetKinematic(handle, value);
        // Marks the pose just sent as synced, so the transform doesn't count as moved since.
        syncedVersion = transform.WorldVersion();
    }
}
void RigidBody::SetConstraints(RigidbodyConstraints value) {
    constraints = value;
    if (auto* w = Backend(*this)) w->SetFreeze(handle, static_cast<Freeze>(static_cast<uint8_t>(value)));
}

vec3 RigidBody::Velocity() const {
    auto* w = Backend(*this);
    return w ? w->GetVelocity(handle) : vec3(0);
}
void RigidBody::SetVelocity(vec3 v) {
    if (auto* w = Backend(*this)) w->SetVelocity(handle, v);
}
vec3 RigidBody::AngularVelocity() const {
    auto* w = Backend(*this);
    return w ? w->GetAngularVelocity(handle) : vec3(0);
}
void RigidBody::SetAngularVelocity(vec3 v) {
    if (auto* w = Backend(*this)) w->SetAngularVelocity(handle, v);
}
vec3 RigidBody::Position() const {
    auto* w = Backend(*this);
    // The simulated pose can differ from the transform, for instance when code has moved the
    // transform and the next step hasn't yet picked that up.
    return w ? w->GetPose(handle).position : transform.Position();
}
quat RigidBody::Rotation() const {
    auto* w = Backend(*this);
    return w ? w->GetPose(handle).rotation : transform.Rotation();
}

void RigidBody::AddForce(vec3 f, ForceMode mode) {
    if (auto* w = Backend(*this)) w->AddForce(handle, f, mode);
}
void RigidBody::AddRelativeForce(vec3 f, ForceMode mode) {
    if (auto* w = Backend(*this)) w->AddRelativeForce(handle, f, mode);
}
void RigidBody::AddTorque(vec3 t, ForceMode mode) {
    if (auto* w = Backend(*this)) w->AddTorque(handle, t, mode);
}
void RigidBody::AddRelativeTorque(vec3 t, ForceMode mode) {
    if (auto* w = Backend(*this)) w->AddRelativeTorque(handle, t, mode);
}
void RigidBody::AddExplosionForce(float force, vec3 centre, float radius, float upwards,
                                  ForceMode mode) {
    if (auto* w = Backend(*this)) w->AddExplosionForce(handle, force, centre, radius, upwards, mode);
}

void RigidBody::MovePosition(vec3 p) {
    if (auto* w = Backend(*this)) {
        w->MovePosition(handle, p);
        // Set only when the backend got the request. Without a body the move is dropped and the
        // transform stays where it is.
        pendingMove = true;
    }
}
void RigidBody::MoveRotation(quat r) {
    if (auto* w = Backend(*this)) {
        w->MoveRotation(handle, r);
        pendingMove = true;
    }
}

void RigidBody::Teleport(vec3 p, quat r) {
    // The transform moves first, with or without a body, so that the version saved below already
    // includes this move.
    transform.SetPositionAndRotation(p, r);
    if (auto* w = Backend(*this)) {
        w->Teleport(handle, {p, r});
        syncedVersion = transform.WorldVersion();
    }
}

bool RigidBody::IsSleeping() const {
    auto* w = Backend(*this);
    return w && w->IsSleeping(handle);
}
void RigidBody::WakeUp() {
    if (auto* w = Backend(*this)) w->WakeUp(handle);
}

}  // namespace engine
