/*
 * Hands out meshes by name and size, building or loading one on the first request and keeping it
 * in a map for later ones. The map owns the data and callers get plain pointers, which stay valid
 * until Clear.
 */
#include "engine/assets/mesh_library.h"

#include <cstdio>

#include "engine/assets/asset_database.h"
#include "engine/assets/gltf_loader.h"
#include "engine/core/log.h"

namespace engine {

MeshLibrary& MeshLibrary::Instance() {
    static MeshLibrary library;
    return library;
}

const MeshData* MeshLibrary::Get(const std::string& name, glm::vec3 size) {
    char key[256];
    // The size is part of the key because it is baked into the vertices: a 1 x 2 x 1 box is stored
    // as "box|1.0000|2.0000|1.0000".
    std::snprintf(key, sizeof key, "%s|%.4f|%.4f|%.4f", name.c_str(), size.x, size.y, size.z);
    const std::string k = key;
    if (auto it = meshes.find(k); it != meshes.end()) return it->second.get();
    std::unique_ptr<MeshData> mesh;
    const float radius = size.x * 0.5f;
    if (name == "box" || name == "cube") mesh = std::make_unique<MeshData>(MakeBox(size));
    else if (name == "sphere") mesh = std::make_unique<MeshData>(MakeSphere(radius));
    else if (name == "cylinder") mesh = std::make_unique<MeshData>(MakeCylinder(radius, size.y));
    else if (name == "capsule") mesh = std::make_unique<MeshData>(MakeCapsule(radius, size.y));
    else if (name == "cone") mesh = std::make_unique<MeshData>(MakeCone(radius, size.y));
    else if (name == "plane") mesh = std::make_unique<MeshData>(MakePlane({size.x, size.z}));
    else if (name.ends_with(".gltf") || name.ends_with(".glb")) {
        auto loaded = LoadGltf(AssetDatabase::Instance().Resolve(name));
        if (loaded) {
            mesh = std::make_unique<MeshData>(std::move(*loaded));
            if (size != glm::vec3(1))
                for (auto& v : mesh->vertices) v.position *= size;
            // Runs after the scaling, otherwise the bounds would describe the unscaled model.
            mesh->ComputeBounds();
        }
    } else {
        Log::Error("Unknown mesh \"" + name + "\": use box, sphere, cylinder, capsule, cone, plane or a model path.");
    }
    if (!mesh) {
        // Failures are remembered too, so a bad name is not loaded and logged again on each
        // request.
        meshes.emplace(k, nullptr);
        return nullptr;
    }
    auto* raw = mesh.get();
    meshes.emplace(k, std::move(mesh));
    return raw;
}

}  // namespace engine
