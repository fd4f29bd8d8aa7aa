/*
 * Displaces mesh vertices on the CPU in three ways: bending into an arc, swelling a ring, and
 * following a keyed curve. Enabling a deformer registers it with the MeshRenderer on the same
 * object, and disabling takes it off again. Each kind pairs Deform, which moves the vertices it is
 * handed, with Changed and MarkApplied, which compare and record the parameters. Deform measures
 * against the bounds of the undeformed source but reads positions from the span, which may already
 * carry another deformer's work.
 */
#include "engine/render/deformers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/reflect/enum_names.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

MeshRenderer* MeshDeformer::Renderer() const { return renderer.Get(); }

// The renderer is looked up afresh on each enable and kept, so that OnDisable unregisters from the
// same one. The flag limits the warning to one per component however often it is toggled.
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

// Maps 0 degrees to (-1, 0, 0), 90 to (0, 0, 1) and 180 to (1, 0, 0). Deform relies on the unit
// length and the zero y when it splits vectors by dot products.
vec3 BendDeformer::DirectionVector(float direction) {
    const float d = glm::radians(direction);
    return {-std::cos(d), 0.0f, std::sin(d)};
}

// The applied values start at 0, and Deform leaves the mesh alone at angle 0, so an untouched
// component needs no first rebuild and no `applied` flag.
bool BendDeformer::Changed() const {
    return bendAngle != appliedAngle || bendDirection != appliedDirection;
}

void BendDeformer::MarkApplied() {
    appliedAngle = bendAngle;
    appliedDirection = bendDirection;
}

// Turns each height h above the base through alpha * h / height. For a mesh 2 high bent by 90
// degrees the radius is 2 / 1.571 = 1.273, so a top vertex on the centre line ends 1.273 above the
// base and 1.273 toward the bend. A negative angle makes the radius negative and leans the other
// way.
void BendDeformer::Deform(std::span<Vertex> vertices, const MeshData& source) const {
    const float base = source.boundsMin.y;
    const float height = source.boundsMax.y - base;
    const float alpha = glm::radians(bendAngle);
    // A flat mesh would divide by zero in h / height, and a zero angle in height / alpha.
    if (height <= 1e-6f || std::abs(alpha) < 1e-6f) return;
    const vec3 dir = DirectionVector(bendDirection);
    // The centre line becomes an arc of this radius; a point `u` toward the bend lies on the
    // arc of radius (radius - u), so the mesh keeps its thickness.
    const float radius = height / alpha;
    for (Vertex& v : vertices) {
        // A vertex above the source bounds, where an earlier deformer may have put it, counts as
        // being at the top and turns no further than the full bend.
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
        // The normal turns by the same theta in the plane of dir and up, so at 90 degrees an
        // upward normal points along dir. A rotation keeps its length, so nothing is renormalized.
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

// True until MarkApplied has run once, whatever the parameters are.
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

// Scales each vertex's distance from the centre line. On a hose spanning 0 to 4, a vertex at 1 has
// s = -0.5. Half a bulgeWidth from the bulge, x is 0.5 and the falloff 0.75 * 0.75 = 0.5625, so a
// bulgeSize of 0.5 widens the ring there by about 28 percent.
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
    // bulgePosition can be written without going through SetBulgePosition, so the range is
    // enforced here as well.
    const float position = std::clamp(bulgePosition, -1.0f, 1.0f);
    for (Vertex& v : vertices) {
        const float along = glm::dot(v.position, axis);
        const float s = -1.0f + 2.0f * (along - lo) / (hi - lo);
        const float x = std::abs(s - position) / bulgeWidth;
        if (x >= 1.0f) continue;
        // Both this value and its slope reach 0 at x = 1, so the swelling blends into the rest of
        // the hose without an edge.
        const float falloff = (1.0f - x * x) * (1.0f - x * x);
        const vec3 offset = v.position - centre;
        const vec3 radial = offset - glm::dot(offset, axis) * axis;
        v.position += radial * (bulgeSize * falloff);
    }
}

// ---------------------------------------------------------------------------------------------

void CurveKey::Describe(TypeBuilder<CurveKey>& type) {
    type.Field("time", &CurveKey::time)
        .Field("value", &CurveKey::value)
        .Field("inTangent", &CurveKey::inTangent)
        .Field("outTangent", &CurveKey::outTangent);
}

void CurveDeformer::Describe(TypeBuilder<CurveDeformer>& type) {
    RegisterEnum<CurveAxis>({{"X", CurveAxis::X}, {"Y", CurveAxis::Y}, {"Z", CurveAxis::Z}});
    type.Field("axis", &CurveDeformer::axis)
        .Field("deviationDirection", &CurveDeformer::deviationDirection)
        .Field("maxDeviation", &CurveDeformer::maxDeviation)
        .Field("keys", &CurveDeformer::keys);
}

vec3 CurveDeformer::AxisVector() const {
    switch (axis) {
        case CurveAxis::X: return {1, 0, 0};
        case CurveAxis::Y: return {0, 1, 0};
        case CurveAxis::Z: return {0, 0, 1};
    }
    return {1, 0, 0};
}

// A NaN length fails the comparison and an infinite one fails isfinite; both fall back to up.
vec3 CurveDeformer::Direction() const {
    const float length = glm::length(deviationDirection);
    return length > 1e-6f && std::isfinite(length) ? deviationDirection / length : vec3(0, 1, 0);
}

bool CurveDeformer::GetAxisBounds(float& lower, float& upper) const {
    MeshRenderer* r = Renderer();
    const MeshData* source = r ? r->SourceMesh() : nullptr;
    if (!source) return false;
    // The CurveAxis values 0, 1 and 2 double as vec3 component indices here and in Deform, so
    // their order matters.
    const int i = static_cast<int>(axis);
    lower = source->boundsMin[i];
    upper = source->boundsMax[i];
    return true;
}

void CurveDeformer::SetKey(int index, float time, float value, float inTangent, float outTangent) {
    if (index < 0 || index > 64) {
        Log::Warning("CurveDeformer on " + sceneObject.Path() + " has no key " + std::to_string(index) + ".");
        return;
    }
    CurveKey key{time, value, inTangent, outTangent};
    for (float* f : {&key.time, &key.value, &key.inTangent, &key.outTangent}) {
        if (std::isfinite(*f)) continue;
        *f = 0;
        if (!warnedNotFinite) {
            warnedNotFinite = true;
            Log::Warning("CurveDeformer on " + sceneObject.Path() + " was given a key that is not a number; 0 is used.");
        }
    }
    const size_t i = static_cast<size_t>(index);
    // Writing index 5 of a three-key curve also adds keys 3 and 4, flat at time 1. Nothing sorts
    // the keys, so callers must keep the times ascending for Segment.
    if (i >= keys.size()) keys.resize(i + 1, CurveKey{1, 0, 0, 0});
    keys[i] = key;
}

namespace {

// The segment of time-ordered keys around t, and where t lies in it; false outside the keys.
bool Segment(const std::vector<CurveKey>& keys, float t, size_t& first, float& s, float& span) {
    // The negated comparison rejects a NaN t too. Past this test t lies strictly between the first
    // and last times.
    if (keys.size() < 2 || !(t > keys.front().time) || t >= keys.back().time) return false;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        // With two keys at the same time the pair after them is chosen, so they form a step whose
        // later value takes over at that time.
        if (t >= keys[i + 1].time) continue;
        span = keys[i + 1].time - keys[i].time;
        if (!(span > 0)) return false;
        first = i;
        s = (t - keys[i].time) / span;
        return true;
    }
    return false;
}

}  // namespace

// Tangents are slopes over t while the weights run over s, hence the span factor: halfway through
// a span of 0.5, an outTangent of 1 adds 0.125 * 0.5 = 0.0625.
float CurveDeformer::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (std::isnan(t) || t >= keys.back().time) return keys.back().value;
    if (t <= keys.front().time) return keys.front().value;
    size_t i = 0;
    float s = 0, span = 0;
    if (!Segment(keys, t, i, s, span)) return keys.front().value;
    const CurveKey& k0 = keys[i];
    const CurveKey& k1 = keys[i + 1];
    const float s2 = s * s, s3 = s2 * s;
    const float v = (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * span * k0.outTangent +
                    (-2 * s3 + 3 * s2) * k1.value + (s3 - s2) * span * k1.inTangent;
    return std::isfinite(v) ? v : k0.value;
}

// Derivative of the polynomial in Evaluate, taken over s and divided by span, which cancels the
// span on the tangent terms. Outside the keys it is 0, matching the held end values.
float CurveDeformer::Slope(float t) const {
    size_t i = 0;
    float s = 0, span = 0;
    if (!Segment(keys, t, i, s, span)) return 0;
    const CurveKey& k0 = keys[i];
    const CurveKey& k1 = keys[i + 1];
    const float s2 = s * s;
    const float d = ((6 * s2 - 6 * s) * k0.value + (6 * s - 6 * s2) * k1.value) / span +
                    (3 * s2 - 4 * s + 1) * k0.outTangent + (3 * s2 - 2 * s) * k1.inTangent;
    return std::isfinite(d) ? d : 0;
}

float CurveDeformer::OffsetAt(float t) const {
    // The default of 100 gives a limit of 1 unit. abs keeps the lower clamp bound from rising
    // above the upper one when the setting is negative.
    const float limit = std::abs(maxDeviation) * 0.01f;
    return std::clamp(Evaluate(t), -limit, limit);
}

bool CurveDeformer::Changed() const {
    return !applied || axis != appliedAxis || deviationDirection != appliedDirection ||
           maxDeviation != appliedMaxDeviation || keys != appliedKeys;
}

void CurveDeformer::MarkApplied() {
    applied = true;
    appliedAxis = axis;
    appliedDirection = deviationDirection;
    appliedMaxDeviation = maxDeviation;
    appliedKeys = keys;  // same size every time: reuses its storage
}

void CurveDeformer::Deform(std::span<Vertex> vertices, const MeshData& source) const {
    const int i = static_cast<int>(axis);
    const float lower = source.boundsMin[i];
    const float length = source.boundsMax[i] - lower;
    if (vertices.empty() || !(length > 1e-6f)) return;
    const vec3 along = AxisVector();
    const vec3 dir = Direction();
    const float limit = std::abs(maxDeviation) * 0.01f;
    for (Vertex& v : vertices) {
        const float t = (v.position[i] - lower) / length;
        const float value = Evaluate(t);
        if (value == 0.0f && Slope(t) == 0.0f) continue;
        const bool held = std::abs(value) > limit;
        v.position += dir * (held ? std::copysign(limit, value) : value);
        // The surface tilts with the slope along the axis; a held stretch stays level.
        const float slope = held ? 0.0f : Slope(t) / length;
        // On a mesh 2 long, a slope of 1 per whole length is 0.5 per unit. With the axis X and dir
        // up, an upward normal becomes (-0.5, 1, 0) before scaling, leaning back from the rise.
        const vec3 n = v.normal - along * (slope * glm::dot(dir, v.normal));
        const float nl = glm::length(n);
        if (nl > 1e-6f) v.normal = n / nl;
    }
}

}  // namespace engine
