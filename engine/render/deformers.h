#pragma once
#include <span>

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

}  // namespace engine
