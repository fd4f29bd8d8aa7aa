#include <cmath>

#include "engine/assets/gltf_loader.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

void ReadModel(Bytes input) {
    // Models name their buffer files beside them; the folder starts empty for each input.
    const std::filesystem::path folder = ScratchFolder() / "model";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    WriteFile(folder / "model.glb", input);
    const auto mesh = engine::LoadGltf(folder / "model.glb");
    if (!mesh) return;
    // What the renderer, physics and navigation take for granted of a loaded mesh.
    if (mesh->indices.empty() || mesh->indices.size() % 3 != 0)
        Violated("a loaded model is a non-empty list of triangles");
    for (uint32_t index : mesh->indices)
        if (index >= mesh->vertices.size()) Violated("every index names a vertex");
    for (const engine::Vertex& v : mesh->vertices)
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(v.position[i]) || !std::isfinite(v.normal[i]))
                Violated("vertex positions and normals are finite");
}

}  // namespace fuzzing
