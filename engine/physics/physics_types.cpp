/*
 * Stores which physics layers may collide as one 32-bit mask per layer, and builds collider
 * shapes. Each shape factory fills in only the fields its type uses and leaves the rest at their
 * defaults.
 */
#include "engine/physics/physics_types.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

bool LayerInRange(int layer) { return layer >= 0 && layer < PhysicsLayerCount; }

}  // namespace

PhysicsSettings::PhysicsSettings() { masks.fill(AllPhysicsLayers); }

bool PhysicsSettings::LayersCollide(int a, int b) const {
    if (!LayerInRange(a) || !LayerInRange(b)) {
        Log::Warning("Physics: layer pair (" + std::to_string(a) + ", " + std::to_string(b) +
                     ") is out of range 0-31; treated as not colliding");
        return false;
    }
    // Goes through CollisionMask, so pairs with IgnoreContactsLayer give false even when their
    // stored bits are set.
    return (CollisionMask(a) >> b) & 1u;
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    if (!LayerInRange(a) || !LayerInRange(b)) {
        Log::Warning("Physics: cannot set layer pair (" + std::to_string(a) + ", " +
                     std::to_string(b) + "): layers run 0-31");
        return;
    }
    // Both directions are written to keep the matrix symmetric: for layers 2 and 5, bit 5 of
    // masks[2] and bit 2 of masks[5].
    if (collide) {
        masks[a] |= 1u << b;
        masks[b] |= 1u << a;
    } else {
        masks[a] &= ~(1u << b);
        masks[b] &= ~(1u << a);
    }
}

uint32_t PhysicsSettings::CollisionMask(int layer) const {
    if (!LayerInRange(layer) || layer == IgnoreContactsLayer) return 0;
    return masks[layer] & ~(1u << IgnoreContactsLayer);
}

ColliderShape ColliderShape::Box(glm::vec3 size) {
    ColliderShape shape;
    shape.type = ShapeType::Box;
    shape.size = size;
    return shape;
}

ColliderShape ColliderShape::Sphere(float radius) {
    ColliderShape shape;
    shape.type = ShapeType::Sphere;
    shape.radius = radius;
    return shape;
}

ColliderShape ColliderShape::Capsule(float radius, float height, Axis axis) {
    ColliderShape shape;
    shape.type = ShapeType::Capsule;
    shape.radius = radius;
    shape.height = height;
    shape.axis = axis;
    return shape;
}

ColliderShape ColliderShape::Mesh(std::span<const glm::vec3> vertices,
                                  std::span<const uint32_t> indices) {
    // The spans are stored as given, so the caller's arrays must stay alive until a collider has
    // been created from the shape.
    ColliderShape shape;
    shape.type = ShapeType::Mesh;
    shape.vertices = vertices;
    shape.indices = indices;
    return shape;
}

}  // namespace engine
