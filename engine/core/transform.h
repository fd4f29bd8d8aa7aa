#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class Space { World, Self };

// Local pose relative to the parent, with a cached local-to-world matrix. A change marks the
// whole subtree stale; the matrices are rebuilt on the next read.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner(owner) {}

    // Counts changes to any placement (and to layers, see SceneObject::SetLayer): whatever
    // mirrors the scene, such as the physics world before a query, skips its walk over every
    // object when the count has not moved since it last looked.
    static uint64_t Changes() { return changes; }
    static void NoteChange() { ++changes; }
    // Changes to what a mirror of the scene reads besides placements (layers, collider settings).
    static uint64_t FieldChanges() { return fieldChanges; }
    static void NoteFieldChange() {
        ++changes;
        ++fieldChanges;
    }

    SceneObject& Owner() const { return owner; }
    Transform* Parent() const;
    // Reparents the owner. With worldPositionStays the world pose is kept, otherwise the local.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // Descendant by a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

    vec3 LocalPosition() const { return localPosition; }
    quat LocalRotation() const { return localRotation; }
    vec3 LocalScale() const { return localScale; }
    vec3 LocalEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalPosition(vec3 p);
    void SetLocalRotation(quat r);
    void SetLocalScale(vec3 s);
    void SetLocalEulerAngles(vec3 e) { SetLocalRotation(EulerToQuat(e)); }
    void SetLocalPose(vec3 p, quat r);

    vec3 Position() const;
    quat Rotation() const;
    vec3 LossyScale() const;
    vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetPosition(vec3 p);
    void SetRotation(quat r);
    void SetEulerAngles(vec3 e) { SetRotation(EulerToQuat(e)); }
    void SetPositionAndRotation(vec3 p, quat r);

    vec3 Forward() const { return Rotation() * axis::Forward; }
    vec3 Right() const { return Rotation() * axis::Right; }
    vec3 Up() const { return Rotation() * axis::Up; }
    void SetForward(vec3 f) { SetRotation(LookRotation(f)); }

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    vec3 TransformPoint(vec3 p) const;
    vec3 InverseTransformPoint(vec3 p) const;
    vec3 TransformDirection(vec3 d) const { return Rotation() * d; }
    vec3 InverseTransformDirection(vec3 d) const { return glm::inverse(Rotation()) * d; }
    vec3 TransformVector(vec3 v) const;
    vec3 InverseTransformVector(vec3 v) const;

    void Translate(vec3 delta, Space space = Space::Self);
    void Rotate(vec3 eulerDegrees, Space space = Space::Self);
    void RotateAround(vec3 point, vec3 axis, float degrees);
    void LookAt(vec3 target, vec3 up = axis::Up);

    // Bumped on every change of this transform's world pose (own or through an ancestor).
    // Systems that mirror poses (physics) compare it with the value they last saw.
    uint32_t WorldVersion() const;

private:
    static inline uint64_t changes = 0;
    static inline uint64_t fieldChanges = 0;
    friend class SceneObject;
    void MarkDirty();
    void Rebuild() const;

    SceneObject& owner;
    vec3 localPosition{0};
    quat localRotation = kIdentityRotation;
    vec3 localScale{1};
    mutable glm::mat4 world{1};
    mutable quat worldRotation = kIdentityRotation;
    mutable bool dirty = true;
    uint32_t version = 0;
    mutable uint32_t worldVersion = 0;
};

}  // namespace engine
