/*
 * Keeps each object's local position, rotation and scale, and derives its world matrix and
 * rotation from them on demand. Setters only mark the transform and its subtree dirty; the next
 * world-space read rebuilds it, after its ancestors. World-space setters convert their input into
 * the parent's space and then go through the local ones. Reparenting moves ownership of the object
 * and can preserve its world pose.
 */
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Transform* Transform::Parent() const {
    return owner.Parent() ? &owner.Parent()->transform : nullptr;
}

int Transform::ChildCount() const { return static_cast<int>(owner.Children().size()); }

Transform* Transform::GetChild(int index) const {
    const auto& children = owner.Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(index)]->transform;
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = owner.FindChild(path);
    return found ? &found->transform : nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

void Transform::MarkDirty() {
    ++changes;
    // A dirty transform has only dirty descendants, because rebuilding a child first rebuilds its
    // parent. The walk can therefore stop here, and moving an object repeatedly between reads
    // costs one pass over its subtree.
    if (dirty) return;
    dirty = true;
    for (const auto& child : owner.Children()) child->transform.MarkDirty();
}

void Transform::Rebuild() const {
    if (!dirty) return;
    // translate * rotate * scale and the parent's product, written out without the terms that
    // only multiply by the zeros of an affine matrix: the same sums in the same order, so the
    // same numbers, for a fraction of the work (every moved object pays this).
    const glm::mat3 r = glm::mat3_cast(localRotation);
    const glm::vec4 c0(r[0] * localScale.x, 0.0f), c1(r[1] * localScale.y, 0.0f),
        c2(r[2] * localScale.z, 0.0f);
    if (const Transform* p = Parent()) {
        // This call rebuilds the parent if needed, and through it the whole chain above, so the
        // Rotation() read below is already up to date.
        const glm::mat4& m = p->LocalToWorld();
        world[0] = m[0] * c0.x + m[1] * c0.y + m[2] * c0.z;
        world[1] = m[0] * c1.x + m[1] * c1.y + m[2] * c1.z;
        world[2] = m[0] * c2.x + m[1] * c2.y + m[2] * c2.z;
        world[3] = m[0] * localPosition.x + m[1] * localPosition.y + m[2] * localPosition.z + m[3];
        // Normalizing keeps rounding errors from building up down a deep hierarchy.
        worldRotation = glm::normalize(p->Rotation() * localRotation);
    } else {
        world[0] = c0;
        world[1] = c1;
        world[2] = c2;
        world[3] = glm::vec4(localPosition, 1.0f);
        worldRotation = localRotation;
    }
    dirty = false;
    ++worldVersion;
}

uint32_t Transform::WorldVersion() const {
    // The version rises only in Rebuild, so a pending change has to be applied before the number
    // can be compared with a saved one.
    Rebuild();
    return worldVersion;
}

const glm::mat4& Transform::LocalToWorld() const {
    Rebuild();
    return world;
}

void Transform::SetLocalPosition(vec3 p) {
    localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(quat r) {
    localRotation = glm::normalize(r);
    MarkDirty();
}
void Transform::SetLocalScale(vec3 s) {
    localScale = s;
    MarkDirty();
}
void Transform::SetLocalPose(vec3 p, quat r) {
    localPosition = p;
    localRotation = glm::normalize(r);
    MarkDirty();
}

vec3 Transform::Position() const { return vec3(LocalToWorld()[3]); }

quat Transform::Rotation() const {
    Rebuild();
    return worldRotation;
}

vec3 Transform::LossyScale() const {
    vec3 s = localScale;
    // Multiplies the scales axis by axis and ignores rotation, so the result is only approximate
    // when a rotated object sits under a non-uniformly scaled parent.
    for (const Transform* p = Parent(); p; p = p->Parent()) s *= p->localScale;
    return s;
}

void Transform::SetPosition(vec3 p) {
    if (const Transform* parent = Parent()) p = parent->InverseTransformPoint(p);
    SetLocalPosition(p);
}

void Transform::SetRotation(quat r) {
    // World rotation is parent * local, so the local part is inverse(parent) * world.
    if (const Transform* parent = Parent()) r = glm::inverse(parent->Rotation()) * r;
    SetLocalRotation(r);
}

void Transform::SetPositionAndRotation(vec3 p, quat r) {
    if (const Transform* parent = Parent()) {
        p = parent->InverseTransformPoint(p);
        r = glm::inverse(parent->Rotation()) * r;
    }
    SetLocalPose(p, r);
}

vec3 Transform::TransformPoint(vec3 p) const { return vec3(LocalToWorld() * vec4(p, 1)); }
vec3 Transform::InverseTransformPoint(vec3 p) const {
    // The w of 1 makes the translation count; the vector versions below use 0 and so keep only
    // rotation and scale.
    return vec3(glm::inverse(LocalToWorld()) * vec4(p, 1));
}
vec3 Transform::TransformVector(vec3 v) const { return vec3(LocalToWorld() * vec4(v, 0)); }
vec3 Transform::InverseTransformVector(vec3 v) const {
    return vec3(glm::inverse(LocalToWorld()) * vec4(v, 0));
}

void Transform::Translate(vec3 delta, Space space) {
    if (space == Space::Self) delta = TransformDirection(delta);
    SetPosition(Position() + delta);
}

void Transform::Rotate(vec3 e, Space space) {
    const quat q = EulerToQuat(e);
    // Multiplying on the right turns about the object's own axes; multiplying on the left, as in
    // the other branch, turns about the world axes.
    if (space == Space::Self) SetLocalRotation(localRotation * q);
    else SetRotation(q * Rotation());
}

void Transform::RotateAround(vec3 point, vec3 a, float degrees) {
    const quat q = AngleAxis(degrees, a);
    // Rotates the offset from the pivot, then adds the pivot back: from (3, 0, 0), half a turn
    // about +Y around (1, 0, 0) ends at (-1, 0, 0).
    SetPositionAndRotation(point + q * (Position() - point), q * Rotation());
}

void Transform::LookAt(vec3 target, vec3 up) {
    const vec3 d = target - Position();
    // The squared length is compared, so a target closer than about 1e-6 units gives no usable
    // direction and the rotation is left alone.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* newParent = parent ? &parent->owner : nullptr;
    // A null parent goes on even for an object that is already a root, which moves it to the roots
    // of the active scene.
    if (newParent == owner.Parent() && newParent) return;
    if (newParent) {
        // Refuse cycles: a parent cannot become its own descendant.
        for (const SceneObject* o = newParent; o; o = o->Parent())
            if (o == &owner) return;
    }
    // The world pose must be read before detaching, while the old parent chain still applies.
    const vec3 worldPos = Position();
    const quat worldRot = Rotation();
    const vec3 worldScale = LossyScale();
    World& world = owner.GetWorld();
    // Takes over ownership of the object from its old place, to be moved into the new list below.
    auto self = world.Detach(owner);
    if (!self) return;
    if (newParent) {
        owner.scene = nullptr;
        owner.parent = newParent;
        newParent->children.push_back(std::move(self));
    } else {
        Scene* scene = &world.ActiveScene();
        owner.parent = nullptr;
        owner.scene = scene;
        scene->roots.push_back(std::move(self));
    }
    // Clearing the flag first forces MarkDirty to walk the subtree instead of returning early, as
    // every descendant's world matrix depends on the new parent.
    dirty = false;
    MarkDirty();
    if (worldPositionStays) {
        SetPositionAndRotation(worldPos, worldRot);
        // Divides out the parent's scale per axis: world scale 2 under parent scale 4 gives local
        // 0.5. A zero parent scale cannot be divided out, so the world scale is used as it is.
        vec3 parentScale = parent ? parent->LossyScale() : vec3(1);
        for (int i = 0; i < 3; ++i)
            localScale[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
        // The scale was written directly to the field, without a setter to mark the change.
        MarkDirty();
    }
    world.BumpHierarchyVersion();
    world.RefreshActivation(owner);
}

}  // namespace engine
