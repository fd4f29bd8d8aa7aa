/*
 * Ties colliders to the physics system and turns their fields into shapes. Enabling a collider
 * registers it and disabling it unregisters it; both do nothing when there is no physics system. A
 * mesh collider copies its geometry in OnCreate and later builds its shape from that copy, so the
 * shape is a placeholder until OnCreate has run.
 */
#include "engine/physics/collider.h"

#include "engine/assets/mesh_library.h"
#include "engine/physics/physics_system.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void Collider::Describe(TypeBuilder<Collider>& type) {
    type.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

int Collider::Layer() const { return sceneObject.Layer(); }

bool Collider::InWorld() const {
    auto* physics = PhysicsSystem::Instance();
    return physics && handle && physics->Backend().IsColliderInWorld(handle);
}

void Collider::OnEnable() {
    if (auto* physics = PhysicsSystem::Instance()) physics->Register(*this);
}

void Collider::OnDisable() {
    if (auto* physics = PhysicsSystem::Instance()) physics->Unregister(*this);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
    type.Base<Collider>().Field("size", &BoxCollider::size);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
    type.Base<Collider>().Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& type) {
    type.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::Shape() const {
    // Values other than 0 and 2 fall through to Y: 1 gives Y, and so would 7.
    const Axis a = direction == 0 ? Axis::X : direction == 2 ? Axis::Z : Axis::Y;
    return ColliderShape::Capsule(radius, height, a);
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& type) {
    type.Base<Collider>().Field("mesh", &MeshCollider::mesh).Field("size", &MeshCollider::size);
}

// Reads `mesh` and `size` only here, so writing them later leaves the shape as it was until this
// runs again. A failed lookup leaves both lists empty, and the shape still counts as changed.
void MeshCollider::OnCreate() {
    vertices.clear();
    indices.clear();
    if (const MeshData* data = MeshLibrary::Instance().Get(mesh, size)) {
        vertices.reserve(data->vertices.size());
        for (const auto& v : data->vertices) vertices.push_back(v.position);
        indices = data->indices;
    }
    MarkShapeChanged();
}

ColliderShape MeshCollider::Shape() const {
    // Without vertices the collider still returns a valid shape, a box of zero size.
    if (vertices.empty()) return ColliderShape::Box(vec3(0));
    return ColliderShape::Mesh(vertices, indices);
}

}  // namespace engine
