#pragma once
#include <array>
#include <cstdint>
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Plain data shared by the physics world and its callers. Nothing here knows about scene
// objects: callers map back through the ids and the userData they attach.
namespace engine {

inline constexpr int PhysicsLayerCount = 32;
// Objects on this layer never collide and never trigger, whatever the layer matrix says.
// Queries still find them when the query's layer mask includes this layer.
inline constexpr int IgnoreContactsLayer = 16;
inline constexpr uint32_t AllPhysicsLayers = 0xFFFFFFFFu;

// Handles are generation-checked: a handle to a destroyed body or collider stays invalid even
// after its slot is reused.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 means "no body"

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(BodyId, BodyId) = default;
};

struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 means "no collider"

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ColliderId, ColliderId) = default;
};

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation = glm::identity<glm::quat>();
};

// How a force or torque changes the body's velocity over one step of length dt:
//   Force:          dv = F * dt / m     (torque: dw = I^-1 * T * dt)
//   Acceleration:   dv = a * dt         (mass ignored)
//   Impulse:        dv = J / m          (torque: dw = I^-1 * J)
//   VelocityChange: dv = v              (mass ignored)
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Axes a body may not move along or turn about, in world axes.
enum class Freeze : uint8_t {
    None = 0,
    PositionX = 1 << 0,
    PositionY = 1 << 1,
    PositionZ = 1 << 2,
    RotationX = 1 << 3,
    RotationY = 1 << 4,
    RotationZ = 1 << 5,
    Position = PositionX | PositionY | PositionZ,
    Rotation = RotationX | RotationY | RotationZ,
    All = Position | Rotation,
};

constexpr Freeze operator|(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFreeze(Freeze set, Freeze axes) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(axes)) == static_cast<uint8_t>(axes);
}

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedStep = 0.02f;
    int solverIterations = 6;

    PhysicsSettings();

    // The matrix is symmetric. Out-of-range layers log once per call and never collide.
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    // Bit i is set when `layer` collides with layer i; always 0 for IgnoreContactsLayer.
    uint32_t CollisionMask(int layer) const;

private:
    std::array<uint32_t, PhysicsLayerCount> masks;
};

struct BodyDesc {
    Pose pose;                           // world pose; the body's origin is its centre of mass
    float mass = 1.0f;
    float linearDrag = 0.0f;             // per step: v *= 1 / (1 + drag * dt)
    float angularDrag = 0.05f;           // same rule for angular velocity
    bool useGravity = true;
    bool isKinematic = false;
    // Sweeps a sphere inside the shape when the body moves more than that sphere's radius in a
    // step, so small fast bodies do not pass through thin walls. Bodies whose solid colliders
    // form a compound (several, or one offset from the origin) are not swept.
    bool continuousCollision = true;
    Freeze freeze = Freeze::None;
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    uint64_t userData = 0;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };
enum class Axis : uint8_t { X, Y, Z };

// Geometry of one collider in its own unscaled space. Mesh data is copied on creation.
// A mesh is a static triangle mesh on colliders without a body; on a body, and for triggers,
// its convex hull is used instead (a hollow surface cannot hold anything inside it).
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    glm::vec3 size{1.0f};                 // Box: full edge lengths
    float radius = 0.5f;                  // Sphere, Capsule
    float height = 2.0f;                  // Capsule: full height, caps included
    Axis axis = Axis::Y;                  // Capsule
    std::span<const glm::vec3> vertices;  // Mesh
    std::span<const uint32_t> indices;    // Mesh: three per triangle

    static ColliderShape Box(glm::vec3 size);
    static ColliderShape Sphere(float radius);
    static ColliderShape Capsule(float radius, float height, Axis axis = Axis::Y);
    static ColliderShape Mesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);
};

// Placement: the shape is scaled (centre included) in the collider's own frame, then placed by
// `pose`, which is relative to `body`, or the world pose when there is no body. A sphere takes
// the largest scale axis; a capsule scales its radius by the largest of the two other axes.
// A collider scaled to (near) zero along any axis leaves the world until its scale recovers.
struct ColliderDesc {
    ColliderShape shape;
    glm::vec3 center{0.0f};
    Pose pose;
    glm::vec3 scale{1.0f};
    int layer = 0;
    bool isTrigger = false;
    bool enabled = true;
    BodyId body;                          // none: a static collider
    uint64_t userData = 0;
};

enum class ContactEventType : uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
};

struct ContactPoint {
    glm::vec3 point{0.0f};      // midway between the two surfaces
    glm::vec3 normal{0.0f};     // from collider B towards collider A
    float separation = 0.0f;    // negative while penetrating
};

// One event per collider pair per step. A is the collider with the lower index. Points are
// filled for collision enter and stay only.
struct ContactEvent {
    ContactEventType type = ContactEventType::TriggerEnter;
    ColliderId colliderA;
    ColliderId colliderB;
    uint64_t userDataA = 0;
    uint64_t userDataB = 0;
    BodyId bodyA;
    BodyId bodyB;
    glm::vec3 relativeVelocity{0.0f};  // velocity of A's body minus B's, taken before the step
    uint32_t firstPoint = 0;           // into PhysicsWorld::ContactPoints()
    uint32_t pointCount = 0;
};

struct RaycastHit {
    ColliderId collider;
    BodyId body;
    uint64_t userData = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

}  // namespace engine
