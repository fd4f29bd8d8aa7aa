#pragma once
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine {

// The simulation behind rigid bodies, colliders and trigger volumes: plain data in, handles
// out. The caller owns the fixed-step accumulator and calls Step once per step; after it,
// Events() lists what started, continued and ended touching during that step.
//
// Pair rules: a collision pair needs a dynamic body on one side; a trigger pair (either side a
// trigger) needs a body, dynamic or kinematic, on one side. Both need layers that collide and
// neither may be on IgnoreContactsLayer. Disabling, destroying or scaling to zero either side,
// or disabling or destroying its body, ends its pairs silently; when it comes back, whatever it
// touches is a fresh enter. Stay is reported every step, sleeping bodies included. Collisions
// are the contacts the step resolved; triggers are the overlaps at the end of the step.
//
// Handles that are stale or unknown log a warning and are ignored; getters return defaults.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& Settings() const;
    void SetGravity(glm::vec3 gravity);
    void SetLayersCollide(int a, int b, bool collide);

    // Bodies. Colliders attached to a destroyed body stay where they are, as static colliders.
    BodyId CreateBody(const BodyDesc& desc);
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    void SetBodyEnabled(BodyId id, bool enabled);
    bool IsBodyEnabled(BodyId id) const;
    uint64_t BodyUserData(BodyId id) const;

    Pose GetPose(BodyId id) const;
    // Jumps there: no sweep, and a kinematic body gets no velocity from the jump.
    void Teleport(BodyId id, const Pose& pose);
    // A teleport that neither wakes the body nor keeps it awake: a body carried along unmoved
    // within its moving parent (a chunk at rest in the tank on the player's back) can sleep.
    void Carry(BodyId id, const Pose& pose);
    // Kinematic bodies move there over the next step, pushing what they meet; dynamic bodies
    // teleport. Does nothing when the pose is unchanged, so syncing every step keeps bodies asleep.
    void SetPose(BodyId id, const Pose& pose);
    void MovePosition(BodyId id, glm::vec3 position);
    void MoveRotation(BodyId id, glm::quat rotation);

    glm::vec3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, glm::vec3 velocity);
    glm::vec3 GetAngularVelocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, glm::vec3 angularVelocity);

    float GetMass(BodyId id) const;
    void SetMass(BodyId id, float mass);
    void SetDrag(BodyId id, float linearDrag, float angularDrag);
    void SetUseGravity(BodyId id, bool useGravity);
    bool UsesGravity(BodyId id) const;
    // Either way the body wakes; a body turning dynamic starts from rest.
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;
    void SetFreeze(BodyId id, Freeze freeze);
    void SetContinuousCollision(BodyId id, bool enabled);
    bool IsSleeping(BodyId id) const;
    void WakeUp(BodyId id);

    // Forces act on the centre of mass and do nothing on kinematic bodies. Relative variants
    // take directions in the body's local axes.
    void AddForce(BodyId id, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(BodyId id, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId id, glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(BodyId id, glm::vec3 torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `centre` lowered by `upwardsModifier`, scaled by 1 - d / radius where d is
    // the distance from `centre` itself; nothing at or beyond the radius. A radius of zero or
    // less applies the full force at any distance.
    void AddExplosionForce(BodyId id, float force, glm::vec3 centre, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Colliders.
    ColliderId CreateCollider(const ColliderDesc& desc);
    void DestroyCollider(ColliderId id);
    bool IsValid(ColliderId id) const;
    void SetColliderEnabled(ColliderId id, bool enabled);
    void SetColliderTrigger(ColliderId id, bool isTrigger);
    void SetColliderLayer(ColliderId id, int layer);
    void SetColliderShape(ColliderId id, const ColliderShape& shape);
    void SetColliderCenter(ColliderId id, glm::vec3 center);
    void SetColliderScale(ColliderId id, glm::vec3 scale);
    // Pose relative to the collider's body.
    void SetColliderLocalPose(ColliderId id, const Pose& pose);
    // World pose of a collider without a body.
    void SetColliderWorldPose(ColliderId id, const Pose& pose);
    // Attaches to a body (or none) keeping the collider where it is in the world.
    void SetColliderBody(ColliderId id, BodyId body);

    bool IsColliderEnabled(ColliderId id) const;
    bool IsColliderTrigger(ColliderId id) const;
    int ColliderLayer(ColliderId id) const;
    BodyId ColliderBody(ColliderId id) const;
    uint64_t ColliderUserData(ColliderId id) const;
    // Whether the collider takes part right now: enabled, on an enabled body (if any), not
    // scaled to zero and with usable geometry.
    bool IsColliderInWorld(ColliderId id) const;

    // Simulates exactly one step of dt seconds.
    void Step(float dt);
    // Sorted by collider pair (A, then B); rebuilt by every Step.
    const std::vector<ContactEvent>& Events() const;
    const std::vector<ContactPoint>& ContactPoints() const;
    std::span<const ContactPoint> Points(const ContactEvent& event) const;

    // Queries. Masks are bitmasks over collider layers. A ray that starts inside a collider, or a
    // sphere that starts touching one, does not hit it; triangle meshes are hit from their front
    // side only, the side (v1 - v0) x (v2 - v0) points to, and a sphere passes over just the
    // triangles it starts touching. Hit points lie on the surface that was hit. Distances are
    // clamped to 10 km.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      uint32_t layerMask, bool includeTriggers) const;
    // Replaces `hits` with one hit per collider, nearest first.
    void RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                    bool includeTriggers, std::vector<RaycastHit>& hits) const;
    // The hit distance is how far the sphere's centre travelled.
    std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance, uint32_t layerMask,
                                         bool includeTriggers) const;
    // Replaces `colliders` with every collider touching the sphere, in index order.
    void OverlapSphere(glm::vec3 centre, float radius, uint32_t layerMask, bool includeTriggers,
                       std::vector<ColliderId>& colliders) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
