#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/mesh_data.h"

namespace engine {

// Shared mesh data by key: procedural shapes by name and size, model files by path.
class MeshLibrary {
public:
    static MeshLibrary& Instance();
    // "box", "sphere", "cylinder", "capsule", "cone", "plane" (sized by `size`: x width,
    // y height, z depth; radius = x / 2), or a path to a .gltf/.glb model under the assets
    // folder. Unknown names log one error and give null.
    const MeshData* Get(const std::string& name, glm::vec3 size = glm::vec3(1));
    void Clear() { meshes.clear(); }

private:
    std::unordered_map<std::string, std::unique_ptr<MeshData>> meshes;
};

}  // namespace engine
