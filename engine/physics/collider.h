#pragma once
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class RigidBody;

// A collision shape on a scene object. Colliders on an object below a rigid body move with that
// body as one compound; the others are static. The object's layer filters contacts.
class Collider : public Component {
public:
    static void Describe(TypeBuilder<Collider>& type);

    bool isTrigger = false;
    vec3 center{0};

    // Written through these, a change is seen by the next query; written directly, by the next
    // physics step.
    void SetTrigger(bool value) {
        isTrigger = value;
        Transform::NoteFieldChange();
    }
    void SetCenter(vec3 value) {
        center = value;
        Transform::NoteFieldChange();
    }
    bool IsTrigger() const { return isTrigger; }
    RigidBody* AttachedRigidbody() const { return attachedBody; }
    int Layer() const;
    // Whether it takes part in the physics world right now.
    bool InWorld() const;

    // Used by the physics system.
    ColliderId handle;
    RigidBody* attachedBody = nullptr;
    uint32_t syncedVersion = 0;
    uint32_t stillSyncs = 0;  // whole syncs since it last moved
    Pose syncedLocal;
    vec3 syncedScale{1};
    int syncedLayer = -1;
    bool syncedTrigger = false;
    uint32_t shapeVersion = 1;
    uint32_t syncedShapeVersion = 0;
    vec3 syncedCenter{0};

    virtual ColliderShape Shape() const = 0;
    void MarkShapeChanged() {
        ++shapeVersion;
        Transform::NoteFieldChange();
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider : public Collider {
public:
    static void Describe(TypeBuilder<BoxCollider>& type);
    vec3 size{1};
    void SetSize(vec3 s) { size = s; MarkShapeChanged(); }
    ColliderShape Shape() const override { return ColliderShape::Box(size); }
};

class SphereCollider : public Collider {
public:
    static void Describe(TypeBuilder<SphereCollider>& type);
    float radius = 0.5f;
    void SetRadius(float r) { radius = r; MarkShapeChanged(); }
    ColliderShape Shape() const override { return ColliderShape::Sphere(radius); }
};

class CapsuleCollider : public Collider {
public:
    static void Describe(TypeBuilder<CapsuleCollider>& type);
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 = X, 1 = Y, 2 = Z
    ColliderShape Shape() const override;
};

// A triangle mesh: the named mesh ("box", "plane", a model path...) as a static surface, or its
// convex hull on a body or as a trigger.
class MeshCollider : public Collider {
public:
    static void Describe(TypeBuilder<MeshCollider>& type);
    std::string mesh = "box";
    vec3 size{1};
    ColliderShape Shape() const override;

protected:
    void OnCreate() override;

private:
    std::vector<vec3> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace engine
