#include "engine/render/deformers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

MeshRenderer* MeshDeformer::Renderer() const { return renderer.Get(); }

void MeshDeformer::OnEnable() {
    renderer = sceneObject.GetComponent<MeshRenderer>();
    if (MeshRenderer* r = renderer.Get()) {
        r->AddDeformer(*this);
    } else if (!warnedNoRenderer) {
        warnedNoRenderer = true;
        Log::Warning(std::string(TypeName()) + " on " + sceneObject.Path() +
                     " has no MeshRenderer to deform.");
    }
}

void MeshDeformer::OnDisable() {
    if (MeshRenderer* r = renderer.Get()) r->RemoveDeformer(*this);
}

// ---------------------------------------------------------------------------------------------

void BendDeformer::Describe(TypeBuilder<BendDeformer>& type) {
    type.Field("bendAngle", &BendDeformer::bendAngle)
        .Field("bendDirection", &BendDeformer::bendDirection)
        .Method("SetBendAngle", &BendDeformer::SetBendAngle)
        .Method("SetBendDirection", &BendDeformer::SetBendDirection);
}

vec3 BendDeformer::DirectionVector(float direction) {
    const float d = glm::radians(direction);
    return {-std::cos(d), 0.0f, std::sin(d)};
}

bool BendDeformer::Changed() const {
    return bendAngle != appliedAngle || bendDirection != appliedDirection;
}

void BendDeformer::MarkApplied() {
    appliedAngle = bendAngle;
    appliedDirection = bendDirection;
}

void BendDeformer::Deform(std::span<Vertex> vertices, const MeshData& source) const {
    const float base = source.boundsMin.y;
    const float height = source.boundsMax.y - base;
    const float alpha = glm::radians(bendAngle);
    if (height <= 1e-6f || std::abs(alpha) < 1e-6f) return;
    const vec3 dir = DirectionVector(bendDirection);
    // The centre line becomes an arc of this radius; a point `u` toward the bend lies on the
    // arc of radius (radius - u), so the mesh keeps its thickness.
    const float radius = height / alpha;
    for (Vertex& v : vertices) {
        const float h = std::min(v.position.y - base, height);
        if (h <= 0.0f) continue;  // the base stays exactly where it is
        const float theta = alpha * (h / height);
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        const vec3 flat{v.position.x, 0.0f, v.position.z};
        const float u = glm::dot(flat, dir);
        const vec3 across = flat - u * dir;
        const float r = radius - u;
        v.position = across + (radius - r * c) * dir + vec3(0.0f, base + r * s, 0.0f);
        const float nu = glm::dot(v.normal, dir);
        const float ny = v.normal.y;
        const vec3 nAcross = v.normal - nu * dir - vec3(0.0f, ny, 0.0f);
        v.normal = nAcross + (nu * c + ny * s) * dir + vec3(0.0f, ny * c - nu * s, 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------

void HoseDeformer::Describe(TypeBuilder<HoseDeformer>& type) {
    type.Field("bulgePosition", &HoseDeformer::bulgePosition)
        .Field("bulgeSize", &HoseDeformer::bulgeSize)
        .Field("bulgeWidth", &HoseDeformer::bulgeWidth)
        .Field("hoseAxis", &HoseDeformer::hoseAxis)
        .Method("SetBulgePosition", &HoseDeformer::SetBulgePosition);
}

void HoseDeformer::SetBulgePosition(float position) {
    bulgePosition = std::clamp(position, -1.0f, 1.0f);
}

bool HoseDeformer::Changed() const {
    return !applied || bulgePosition != appliedPosition || bulgeSize != appliedSize ||
           bulgeWidth != appliedWidth || hoseAxis != appliedAxis;
}

void HoseDeformer::MarkApplied() {
    applied = true;
    appliedPosition = bulgePosition;
    appliedSize = bulgeSize;
    appliedWidth = bulgeWidth;
    appliedAxis = hoseAxis;
}

void HoseDeformer::Deform(std::span<Vertex> vertices, const MeshData& source) const {
    if (vertices.empty() || bulgeSize == 0.0f || bulgeWidth <= 0.0f) return;
    const float axisLength = glm::length(hoseAxis);
    const vec3 axis = axisLength > 1e-6f ? hoseAxis / axisLength : vec3(0, 1, 0);
    // The hose's extent along its axis, from the corners of the undeformed bounds.
    float lo = 1e30f, hi = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        const vec3 p{(corner & 1) ? source.boundsMax.x : source.boundsMin.x,
                     (corner & 2) ? source.boundsMax.y : source.boundsMin.y,
                     (corner & 4) ? source.boundsMax.z : source.boundsMin.z};
        lo = std::min(lo, glm::dot(p, axis));
        hi = std::max(hi, glm::dot(p, axis));
    }
    if (hi - lo <= 1e-6f) return;
    const vec3 centre = 0.5f * (source.boundsMin + source.boundsMax);
    const float position = std::clamp(bulgePosition, -1.0f, 1.0f);
    for (Vertex& v : vertices) {
        const float along = glm::dot(v.position, axis);
        const float s = -1.0f + 2.0f * (along - lo) / (hi - lo);
        const float x = std::abs(s - position) / bulgeWidth;
        if (x >= 1.0f) continue;
        const float falloff = (1.0f - x * x) * (1.0f - x * x);
        const vec3 offset = v.position - centre;
        const vec3 radial = offset - glm::dot(offset, axis) * axis;
        v.position += radial * (bulgeSize * falloff);
    }
}

}  // namespace engine
