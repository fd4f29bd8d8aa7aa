#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = 7,
    FreezeRotation = 56,
    FreezeAll = 63,
};

// A simulated body. Kinematic bodies follow their transform; dynamic bodies own their pose and
// write it back after each step, and a transform moved by code (or through a moved ancestor)
// teleports them before the next step.
class RigidBody : public Component {
public:
    static void Describe(TypeBuilder<RigidBody>& type);

    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool continuousCollision = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    void SetMass(float value);
    void SetDrag(float value);
    void SetAngularDrag(float value);
    void SetUseGravity(bool value);
    void SetKinematic(bool value);
    void SetConstraints(RigidbodyConstraints value);
    bool IsKinematic() const { return isKinematic; }

    vec3 Velocity() const;
    void SetVelocity(vec3 v);
    vec3 AngularVelocity() const;
    void SetAngularVelocity(vec3 w);
    vec3 Position() const;
    quat Rotation() const;

    void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(vec3 torque, ForceMode mode = ForceMode::Force);
    void AddExplosionForce(float force, vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    // Kinematic: moves there over the next step, pushing what it meets. Dynamic: teleports.
    void MovePosition(vec3 position);
    void MoveRotation(quat rotation);
    // Jumps there at once (transform too), keeping velocity.
    void Teleport(vec3 position, quat rotation);
    bool IsSleeping() const;
    void WakeUp();

    // Used by the physics system.
    BodyId handle;
    uint32_t syncedVersion = 0;
    bool pendingMove = false;
    // Where the transform sat within its parent when last synced: unchanged, a new world pose
    // comes from the parent moving.
    const SceneObject* syncedParent = nullptr;
    vec3 syncedLocalPosition{0};
    quat syncedLocalRotation = kIdentityRotation;
    uint32_t colliderLayers = ~0u;  // layers of the colliders riding it, as of the last whole sync

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    BodyDesc Desc() const;
};

}  // namespace engine
