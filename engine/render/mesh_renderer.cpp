#include "engine/render/mesh_renderer.h"

#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_library.h"
#include "engine/render/render_system.h"

namespace engine {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
    type.Field("mesh", &MeshRenderer::mesh)
        .Field("size", &MeshRenderer::size)
        .Field("color", &MeshRenderer::color)
        .Field("material", &MeshRenderer::material)
        .Field("castShadows", &MeshRenderer::castShadows);
}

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

bool MeshRenderer::IsTransparent() const {
    const Material* m = instance ? instance.get() : material;
    return (m && m->transparent) || EffectiveColor().a < 0.999f;
}

const MeshData* MeshRenderer::Mesh() {
    if (ownMesh) return ownMesh.get();
    if (!shared || sharedKey != mesh || sharedSize != size) {
        shared = MeshLibrary::Instance().Get(mesh, size);
        sharedKey = mesh;
        sharedSize = size;
        ++meshVersion;
    }
    return shared;
}

MeshData& MeshRenderer::EditableMesh() {
    if (!ownMesh) {
        const MeshData* source = Mesh();
        ownMesh = std::make_unique<MeshData>(source ? *source : MeshData{});
        ++meshVersion;
    }
    return *ownMesh;
}

void MeshRenderer::OnEnable() { RenderSystem::Register(*this); }
void MeshRenderer::OnDisable() { RenderSystem::Unregister(*this); }

VV_REGISTER_TYPE(MeshRenderer)

}  // namespace engine
