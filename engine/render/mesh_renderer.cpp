/*
 * Decides which mesh and material a renderer draws with: shared data until something needs a
 * private copy, then that copy. Mesh() is the entry point; it returns the library mesh, an
 * editable copy, or a copy rebuilt from the source through the deformers. Each of these paths
 * raises meshVersion when the geometry changes, which is how a user of the mesh can tell that its
 * own copy is stale.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/assets/mesh_library.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/deformers.h"
#include "engine/render/render_system.h"

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
    type.Field("mesh", &MeshRenderer::mesh)
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("material", &MeshRenderer::material)
        .Field("castShadows", &MeshRenderer::castShadows);
}

// The shared material is copied once, on the first call. Later edits to it, or a new material
// pointer, no longer affect this renderer, because the instance takes precedence from then on.
Material& MeshRenderer::GetMaterial() {
    if (!instance) {
        instance = std::make_unique<Material>();
        if (material) *instance = *material;
        instance->path.clear();
    }
    return *instance;
}

Color MeshRenderer::EffectiveColor() const {
    const Material* m = instance ? instance.get() : material;
    Color c = m ? m->color : Color{};
    return {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a};
}

// Tests the combined alpha, so an opaque material under a tint with alpha 0.5 counts as
// transparent even though the material alone would not.
bool MeshRenderer::IsTransparent() const {
    const Material* m = instance ? instance.get() : material;
    return (m && m->transparent) || EffectiveColor().a < 0.999f;
}

const MeshData* MeshRenderer::Mesh() {
    // This flag stays set after the last deformer is removed; the rebuild then yields a plain copy
    // of the source.
    if (deformable) {
        RebuildDeformedIfChanged();
        return ownMesh.get();
    }
    if (ownMesh) return ownMesh.get();
    return SourceMesh();
}

const MeshData* MeshRenderer::SourceMesh() {
    // The pointer is cached with the name and size that produced it, so changing either field is
    // picked up on the next call. A null result is not kept: the library is asked again.
    if (!shared || sharedKey != mesh || sharedSize != size) {
        shared = MeshLibrary::Instance().Get(mesh, size);
        sharedKey = mesh;
        sharedSize = size;
        ++meshVersion;
    }
    return shared;
}

// Once the copy exists, a renderer without deformers keeps drawing it, and changes to mesh or size
// no longer show.
MeshData& MeshRenderer::EditableMesh() {
    if (!ownMesh) {
        const MeshData* source = Mesh();
        ownMesh = std::make_unique<MeshData>(source ? *source : MeshData{});
        ++meshVersion;
    }
    return *ownMesh;
}

void MeshRenderer::AddDeformer(MeshDeformer& deformer) {
    if (std::find(deformers.begin(), deformers.end(), &deformer) != deformers.end()) return;
    // Keep component order whatever order the deformers were enabled in.
    const auto& components = sceneObject.Components();
    // A deformer's rank is its index among the object's components; one that is not found ranks
    // last. With components renderer, A, B and B already registered, adding A compares 2 with 1
    // and inserts A in front.
    auto order = [&](const MeshDeformer* d) {
        for (size_t i = 0; i < components.size(); ++i)
            if (components[i].get() == d) return i;
        return components.size();
    };
    auto at = deformers.begin();
    while (at != deformers.end() && order(*at) <= order(&deformer)) ++at;
    deformers.insert(at, &deformer);
    deformable = true;
    deformersChanged = true;
}

void MeshRenderer::RemoveDeformer(MeshDeformer& deformer) {
    if (std::erase(deformers, &deformer) > 0) deformersChanged = true;
}

void MeshRenderer::RebuildDeformedIfChanged() {
    const MeshData* source = SourceMesh();
    // Any one reason is enough: the deformer list changed, the source is a different mesh, or no
    // copy exists yet. Deformers are asked only if none of these holds.
    bool changed = deformersChanged || source != deformedFrom || !ownMesh;
    for (const MeshDeformer* d : deformers) changed = changed || d->Changed();
    if (!changed) return;
    if (!ownMesh) ownMesh = std::make_unique<MeshData>();
    MeshData& out = *ownMesh;
    if (!source) {
        out.vertices.clear();
        out.indices.clear();
    } else {
        // Same-sized copies reuse the buffers, so steady deformation allocates nothing.
        if (source != deformedFrom || out.indices.size() != source->indices.size())
            out.indices = source->indices;
        out.vertices.resize(source->vertices.size());
        // Starting again from the undeformed vertices keeps deformations from piling up over
        // successive rebuilds; each deformer then works on the result of the one before it.
        std::copy(source->vertices.begin(), source->vertices.end(), out.vertices.begin());
        for (MeshDeformer* d : deformers) {
            d->Deform(out.vertices, *source);
            d->MarkApplied();
        }
    }
    // Bounds must follow the deformation, since the vertices may have left the source's extent.
    out.ComputeBounds();
    deformedFrom = source;
    deformersChanged = false;
    ++meshVersion;
}

void MeshRenderer::OnEnable() { RenderSystem::Register(*this); }
void MeshRenderer::OnDisable() { RenderSystem::Unregister(*this); }

}  // namespace engine
