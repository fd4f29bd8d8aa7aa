#pragma once
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

// What a collision hook receives: the other side and where they touched.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    RigidBody* rigidbody = nullptr;   // the other collider's body, if any
    SceneObject* sceneObject = nullptr;
    vec3 relativeVelocity{0};         // this side's velocity minus the other's
    std::span<const ContactPoint> contacts;  // normals point from the other side to this one
};

struct RaycastHitInfo {
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    vec3 point{0};
    vec3 normal{0};
    float distance = 0;
};

// Scene queries over the colliders that took part in the last synchronised step. Triggers are
// left out unless asked for.
class Physics {
public:
    static bool Raycast(vec3 origin, vec3 direction, RaycastHitInfo& hit, float maxDistance = 1e4f,
                        LayerMask mask = LayerMask::Everything(), bool includeTriggers = false);
    static bool Raycast(vec3 origin, vec3 direction, float maxDistance = 1e4f,
                        LayerMask mask = LayerMask::Everything(), bool includeTriggers = false);
    // Nearest first; replaces `hits`.
    static int RaycastAll(vec3 origin, vec3 direction, std::vector<RaycastHitInfo>& hits,
                          float maxDistance = 1e4f, LayerMask mask = LayerMask::Everything(),
                          bool includeTriggers = false);
    // The hit distance is how far the sphere's centre travelled.
    static bool SphereCast(vec3 origin, float radius, vec3 direction, RaycastHitInfo& hit,
                           float maxDistance = 1e4f, LayerMask mask = LayerMask::Everything(),
                           bool includeTriggers = false);
    // Replaces `colliders`.
    static int OverlapSphere(vec3 centre, float radius, std::vector<Collider*>& colliders,
                             LayerMask mask = LayerMask::Everything(), bool includeTriggers = false);
    static vec3 Gravity();
};

}  // namespace engine
