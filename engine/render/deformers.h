#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/assets/mesh_data.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class MeshRenderer;

// A CPU deformer of the mesh drawn by the MeshRenderer on the same object. While enabled it is
// registered with that renderer, which then draws a private copy of its mesh rebuilt from the
// undeformed source, deformers in component order. The copy is rebuilt lazily: only when a
// parameter changed since the last rebuild and the mesh is asked for (rendering does that), and
// it is rewritten in place, so steady deformation allocates nothing.
class MeshDeformer : public Component {
public:
    // Moves the vertices (object space) of the copy; `source` is the undeformed mesh, for its
    // bounds.
    virtual void Deform(std::span<Vertex> vertices, const MeshData& source) const = 0;
    // Whether the parameters differ from the ones of the last rebuild.
    virtual bool Changed() const = 0;
    virtual void MarkApplied() = 0;

    MeshRenderer* Renderer() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<MeshRenderer> renderer;
    bool warnedNoRenderer = false;
};

// Bends the mesh about its base (its lowest point along the object's up axis) into a circular
// arc: the base stays put and the top turns by `bendAngle` degrees. `bendDirection` (degrees,
// around the up axis) says where to: 90 bends toward the object's forward (+Z), 180 toward its
// right (+X), 0 toward its left (-X).
class BendDeformer : public MeshDeformer {
public:
    static void Describe(TypeBuilder<BendDeformer>& type);

    float bendAngle = 0;      // designer-set, degrees
    float bendDirection = 0;  // designer-set, degrees

    float GetBendAngle() const { return bendAngle; }
    float GetBendDirection() const { return bendDirection; }
    void SetBendAngle(float degrees) { bendAngle = degrees; }
    void SetBendDirection(float degrees) { bendDirection = degrees; }
    // The horizontal object-space direction a bend of `direction` degrees leans toward.
    static vec3 DirectionVector(float direction);

    void Deform(std::span<Vertex> vertices, const MeshData& source) const override;
    bool Changed() const override;
    void MarkApplied() override;

private:
    float appliedAngle = 0;
    float appliedDirection = 0;
};

// Swells a ring of the hose around the bulge position: -1 is the hose's end at the lowest point
// along `hoseAxis` (the nozzle), 1 the end at the highest (the vacuum). The ring's radius around
// the hose's centre line grows by up to `bulgeSize` (a fraction of the radius) and fades out
// over `bulgeWidth` (in the same -1..1 units) on each side.
class HoseDeformer : public MeshDeformer {
public:
    static void Describe(TypeBuilder<HoseDeformer>& type);

    float bulgePosition = -1;    // in [-1, 1]
    float bulgeSize = 0.5f;      // designer-set; 0.5 makes the ring half again as wide
    float bulgeWidth = 0.35f;    // designer-set; half width of the swelling, in -1..1 units
    vec3 hoseAxis{0, 1, 0};      // designer-set; object-space direction the hose runs along

    float GetBulgePosition() const { return bulgePosition; }
    // Clamped to [-1, 1].
    void SetBulgePosition(float position);

    void Deform(std::span<Vertex> vertices, const MeshData& source) const override;
    bool Changed() const override;
    void MarkApplied() override;

private:
    float appliedPosition = 0;
    float appliedSize = 0;
    float appliedWidth = 0;
    vec3 appliedAxis{0};
    bool applied = false;
};

// One key of a curve deformer's curve: the displacement at a time along the mesh and the slopes
// arriving at and leaving it (displacement per whole length).
struct CurveKey {
    static void Describe(TypeBuilder<CurveKey>& type);

    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const CurveKey&) const = default;
};

enum class CurveAxis : uint8_t { X, Y, Z };

// Bends the mesh along one of its own axes by a keyed curve: a vertex at fraction t of the mesh's
// extent along `axis` (0 at the lower bound, 1 at the upper) moves by the curve's value at t, in
// object units, along `deviationDirection`; its normal tilts with the curve's slope. The curve is
// cubic Hermite between keys in time order, flat before the first key and after the last, and
// its value is held within `maxDeviation` hundredths of a unit either way (centimetres for a
// mesh in metres), so callers may scale a bend by the deviation they read back.
class CurveDeformer : public MeshDeformer {
public:
    static void Describe(TypeBuilder<CurveDeformer>& type);

    CurveAxis axis = CurveAxis::X;       // designer-set: the axis the curve runs along
    vec3 deviationDirection{0, 1, 0};    // designer-set: where a positive value moves the mesh
    float maxDeviation = 100;            // designer-set, hundredths of a unit
    // Designer-set; three flat keys at the start, middle and end leave the mesh as it is.
    std::vector<CurveKey> keys{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}};

    CurveAxis GetAxis() const { return axis; }
    float GetMaxDeviation() const { return maxDeviation; }
    // The extent of the undeformed mesh along the axis, in object space; false without a mesh.
    bool GetAxisBounds(float& lower, float& upper) const;
    int KeyCount() const { return static_cast<int>(keys.size()); }
    const CurveKey& Key(int index) const { return keys[static_cast<size_t>(index)]; }
    // Writes key `index`, adding flat keys up to it when the curve is shorter. Values that are
    // not finite are written as 0, with one warning.
    void SetKey(int index, float time, float value, float inTangent, float outTangent);

    // The curve as written, at time t.
    float Evaluate(float t) const;
    // Its slope at t: value per whole length.
    float Slope(float t) const;
    // What the mesh at time t is moved by: the value, held within the maximum deviation.
    float OffsetAt(float t) const;
    // The unit direction the mesh moves in; up when the designer's is zero.
    vec3 Direction() const;
    // The unit object-space axis the curve runs along.
    vec3 AxisVector() const;

    void Deform(std::span<Vertex> vertices, const MeshData& source) const override;
    bool Changed() const override;
    void MarkApplied() override;

private:
    CurveAxis appliedAxis = CurveAxis::X;
    vec3 appliedDirection{0};
    float appliedMaxDeviation = 0;
    std::vector<CurveKey> appliedKeys;
    bool applied = false;
    bool warnedNotFinite = false;
};

}  // namespace engine
