#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/mesh_data.h"
#include "engine/render/render_frame.h"

namespace engine {

struct RenderStats {
    // Per frame, reset by each Render call. drawCalls and triangles count the camera's passes
    // (scene, particles, UI); the shadow map's draws are counted apart.
    int drawCalls = 0;
    int64_t triangles = 0;
    int shadowDrawCalls = 0;
    int64_t shadowTriangles = 0;
    int culledDraws = 0;  // items outside the view that were not drawn
    int particles = 0;
    int uiVertices = 0;
    int skippedDraws = 0;  // draw items naming a mesh that does not exist
    // Live resources.
    int meshes = 0;
    int textures = 0;
    int64_t frames = 0;
};

// How much drawing a frame may cost: the player picks one of three presets in the settings.
enum class QualityLevel { Low = 0, Medium = 1, High = 2 };
enum class AntiAliasing { None, Smoothing, Multisample };

struct RenderQuality {
    int shadowMapSize = 2048;  // texels a side
    // Smoothing is a cheap pass over the finished picture; Multisample draws 4 samples a pixel.
    AntiAliasing antiAliasing = AntiAliasing::Smoothing;
    float renderScale = 1.0f;  // of the window's pixels the 3D scene is drawn at, 0.5 to 1

    static RenderQuality For(QualityLevel level);
    // Sizes and scales a backend can use: shadow maps 512 to 4096, scales 0.5 to 1.
    RenderQuality Clamped() const;
    bool operator==(const RenderQuality&) const = default;
};

const char* QualityName(QualityLevel level);  // "low", "medium", "high"
bool ParseQualityName(std::string_view text, QualityLevel& level);

// Draws a RenderFrame. Knows nothing about scene objects: callers fill the plain frame data.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Invalid data (indices out of range, index count not a multiple of 3) logs one error and
    // returns an empty handle.
    virtual MeshHandle CreateMesh(const MeshData& mesh) = 0;
    // Rewrites a mesh in place; reuses its buffers when the new data fits, so per-frame deformers
    // do not allocate once warm. Invalid data logs one error and keeps the old contents.
    virtual void UpdateMesh(MeshHandle handle, const MeshData& mesh) = 0;
    virtual void DestroyMesh(MeshHandle handle) = 0;
    // rgba rows run bottom-up (row 0 is v = 0). filter picks smooth, mipmapped sampling.
    virtual TextureHandle CreateTexture(int width, int height, const uint8_t* rgba,
                                        bool filter) = 0;
    virtual void DestroyTexture(TextureHandle handle) = 0;

    virtual void Render(const RenderFrame& frame) = 0;
    // Takes effect from the next frame.
    virtual void SetQuality(const RenderQuality& value) { quality = value.Clamped(); }
    const RenderQuality& Quality() const { return quality; }
    // The last rendered frame, rows bottom-up. Call before the window swaps buffers.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    const RenderStats& Stats() const { return stats; }

protected:
    // A draw naming a mesh that does not exist is skipped; each such handle is reported once.
    void SkipMissingMesh(MeshHandle handle);

    RenderStats stats;
    RenderQuality quality;

private:
    std::vector<uint32_t> reportedMissing;
};

// Checks what CreateMesh/UpdateMesh need; on failure writes the reason and returns false.
bool ValidateMeshData(const MeshData& mesh, const char*& reason);

// Headless: keeps handles, counts what would be drawn, reads back the clear colour.
std::unique_ptr<RenderBackend> MakeNullRenderBackend();

}  // namespace engine
