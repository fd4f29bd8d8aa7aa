#pragma once
#include <filesystem>
#include <optional>

#include "engine/assets/mesh_data.h"

namespace engine {

// Loads every triangle mesh of a glTF 2.0 file (.gltf with external or data-URI buffers, or .glb)
// into one MeshData in our left-handed frame: node transforms are baked, the material's base
// colour factor is multiplied into the vertex colours, texture v runs bottom-up. A damaged or
// unsupported file logs one error naming it and returns nothing.
std::optional<MeshData> LoadGltf(const std::filesystem::path& path);

}  // namespace engine
