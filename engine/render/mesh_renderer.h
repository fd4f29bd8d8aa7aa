#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/mesh_data.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/render_frame.h"

namespace engine {

class MeshDeformer;

// Draws a mesh with a material at its object's pose.
class MeshRenderer : public Component {
public:
    static void Describe(TypeBuilder<MeshRenderer>& type);

    std::string mesh = "box";      // shape name or model path (see MeshLibrary)
    vec3 size{1};                  // shape size
    Color color;                   // multiplies the material's colour
    Material* material = nullptr;  // shared; null = plain white
    bool castShadows = true;

    // The renderer's own material copy, made on first use; writes go to this renderer only.
    Material& GetMaterial();
    const Material* SharedMaterial() const { return material; }
    Color EffectiveColor() const;
    bool IsTransparent() const;
    void SetColor(Color c) { color = c; }

    // The mesh this renderer draws (shared data unless made editable).
    const MeshData* Mesh();
    // A private copy of the mesh for code that writes vertices itself; call MarkMeshChanged
    // after writing it. Not for renderers with MeshDeformers, which rebuild that copy.
    MeshData& EditableMesh();
    void MarkMeshChanged() { ++meshVersion; }
    uint32_t MeshVersion() const { return meshVersion; }
    bool HasOwnMesh() const { return ownMesh != nullptr; }

    // MeshDeformers on this object register while enabled. From the first one on, Mesh() is a
    // private copy rebuilt from the source mesh whenever a deformer's parameters changed.
    void AddDeformer(MeshDeformer& deformer);
    void RemoveDeformer(MeshDeformer& deformer);
    size_t DeformerCount() const { return deformers.size(); }
    // The undeformed mesh (the shape or model named by `mesh` and `size`).
    const MeshData* SourceMesh();

    // Used by the render system.
    MeshHandle gpuMesh;
    uint32_t uploadedVersion = 0;
    const MeshData* uploadedShared = nullptr;
    // What was drawn last frame and for how many frames in a row it has not changed.
    glm::mat4 drawnModel{0.0f};
    MeshHandle drawnMesh;
    uint32_t drawnVersion = 0;
    uint32_t stillFrames = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<Material> instance;
    std::unique_ptr<MeshData> ownMesh;
    const MeshData* shared = nullptr;
    std::string sharedKey;
    vec3 sharedSize{0};
    uint32_t meshVersion = 1;

    void RebuildDeformedIfChanged();
    std::vector<MeshDeformer*> deformers;  // enabled ones, in component order
    const MeshData* deformedFrom = nullptr;
    bool deformable = false;
    bool deformersChanged = false;
};

}  // namespace engine
