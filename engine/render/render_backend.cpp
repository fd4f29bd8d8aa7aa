/*
 * Holds the mesh checks, the quality presets and a backend that draws nothing but keeps the books
 * of one that does. The null backend validates and numbers resources, stores a triangle count for
 * each mesh, and on Render walks the frame's lists to fill the statistics. Render also remembers
 * the viewport and clear colour, which ReadPixels later turns into a flat image, so a frame must
 * be rendered before pixels can be read.
 */
#include "engine/render/render_backend.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {

// An empty mesh passes both checks. reason is written only on failure, so callers give it a
// starting value.
bool ValidateMeshData(const MeshData& mesh, const char*& reason) {
    if (mesh.indices.size() % 3 != 0) {
        reason = "index count is not a multiple of 3";
        return false;
    }
    const size_t vertexCount = mesh.vertices.size();
    for (uint32_t index : mesh.indices) {
        // With no vertices, even index 0 fails here.
        if (index >= vertexCount) {
            reason = "an index is out of range";
            return false;
        }
    }
    return true;
}

// Medium leaves the switch for the shared return, so a value outside the enum also gets the Medium
// preset.
RenderQuality RenderQuality::For(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return {1024, AntiAliasing::Smoothing, 0.75f};
        case QualityLevel::High: return {2048, AntiAliasing::Multisample, 1.0f};
        case QualityLevel::Medium: break;
    }
    return {2048, AntiAliasing::Smoothing, 1.0f};
}

RenderQuality RenderQuality::Clamped() const {
    RenderQuality q = *this;
    // Rounds up to a power of two by doubling from 512: 1500 becomes 2048, 5000 stops at 4096, and
    // zero or a negative size stays at 512.
    int size = 512;
    while (size < 4096 && size < q.shadowMapSize) size *= 2;
    q.shadowMapSize = size;
    // std::clamp would pass NaN through, so a scale that is not finite becomes 1 first.
    q.renderScale = std::isfinite(q.renderScale) ? std::clamp(q.renderScale, 0.5f, 1.0f) : 1.0f;
    return q;
}

const char* QualityName(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return "low";
        case QualityLevel::High: return "high";
        case QualityLevel::Medium: break;
    }
    return "medium";
}

// Compares against QualityName, so the two cannot drift apart. Matching is case-sensitive, and
// level keeps its old value when nothing matches.
bool ParseQualityName(std::string_view text, QualityLevel& level) {
    for (QualityLevel l : {QualityLevel::Low, QualityLevel::Medium, QualityLevel::High}) {
        if (text == QualityName(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

// The counter rises for every skipped draw, while the warning appears once per id. Render resets
// the counter but not the list of reported ids, so a missing mesh does not fill the log frame
// after frame.
void RenderBackend::SkipMissingMesh(MeshHandle handle) {
    ++stats.skippedDraws;
    if (std::find(reportedMissing.begin(), reportedMissing.end(), handle.id) != reportedMissing.end())
        return;
    reportedMissing.push_back(handle.id);
    Log::Warning("Draw skipped: mesh " + std::to_string(handle.id) + " does not exist");
}

namespace {

class NullRenderBackend final : public RenderBackend {
public:
    NullRenderBackend() { meshes.reserve(64); }

    MeshHandle CreateMesh(const MeshData& mesh) override {
        const char* reason = "";
        if (!ValidateMeshData(mesh, reason)) {
            Log::Error(std::string("Mesh not created: ") + reason);
            return {};
        }
        // Meshes and textures draw from one counter that starts at 1, which keeps 0 free to mean
        // no resource.
        MeshHandle handle{nextId++};
        meshes[handle.id] = static_cast<uint32_t>(mesh.indices.size() / 3);
        stats.meshes = static_cast<int>(meshes.size());
        return handle;
    }

    void UpdateMesh(MeshHandle handle, const MeshData& mesh) override {
        auto it = meshes.find(handle.id);
        if (it == meshes.end()) {
            Log::Error("UpdateMesh: mesh " + std::to_string(handle.id) + " does not exist");
            return;
        }
        const char* reason = "";
        // Validation comes before the write, so a rejected update leaves the old triangle count in
        // place.
        if (!ValidateMeshData(mesh, reason)) {
            Log::Error("UpdateMesh: mesh " + std::to_string(handle.id) + " kept: " + reason);
            return;
        }
        it->second = static_cast<uint32_t>(mesh.indices.size() / 3);
    }

    void DestroyMesh(MeshHandle handle) override {
        meshes.erase(handle.id);
        stats.meshes = static_cast<int>(meshes.size());
    }

    // Only the arguments are checked; the pixels are never read. A side of exactly 16384 is still
    // accepted.
    TextureHandle CreateTexture(int width, int height, const uint8_t* rgba, bool) override {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !rgba) {
            Log::Error("Texture not created: " + std::to_string(width) + "x" +
                       std::to_string(height) + (rgba ? "" : " without pixels"));
            return {};
        }
        TextureHandle handle{nextId++};
        textures.push_back(handle.id);
        stats.textures = static_cast<int>(textures.size());
        return handle;
    }

    void DestroyTexture(TextureHandle handle) override {
        auto it = std::find(textures.begin(), textures.end(), handle.id);
        if (it != textures.end()) textures.erase(it);
        stats.textures = static_cast<int>(textures.size());
    }

    void Render(const RenderFrame& frame) override {
        // Clears the per-frame counters only; live resource counts and the frame total carry over.
        stats.drawCalls = stats.shadowDrawCalls = stats.skippedDraws = stats.culledDraws = 0;
        stats.triangles = stats.shadowTriangles = 0;
        const bool shadows = std::any_of(frame.directionalLights.begin(),
                                         frame.directionalLights.end(),
                                         [](const DirectionalLight& l) { return l.castsShadows; });
        for (const auto* list : {&frame.opaque, &frame.transparent}) {
            for (const DrawItem& item : *list) {
                auto it = meshes.find(item.mesh.id);
                if (it == meshes.end()) {
                    SkipMissingMesh(item.mesh);
                    continue;
                }
                ++stats.drawCalls;
                stats.triangles += it->second;
                // Comparing the list's address tells the opaque pass from the transparent one,
                // whose items add no shadow draws.
                if (shadows && item.castsShadows && list == &frame.opaque) {
                    ++stats.shadowDrawCalls;
                    stats.shadowTriangles += it->second;
                }
            }
        }
        stats.particles = 0;
        for (const ParticleBatch& batch : frame.particleBatches) {
            // This test must come before the subtraction below, which is unsigned and would wrap
            // if first lay past the end. With 10 sprites, a batch starting at 8 that asks for 5 is
            // cut to 2.
            if (batch.first >= frame.particles.size()) continue;
            uint32_t count = std::min<uint32_t>(
                batch.count, static_cast<uint32_t>(frame.particles.size()) - batch.first);
            if (count == 0) continue;
            ++stats.drawCalls;
            stats.particles += static_cast<int>(count);
            // Each sprite counts as a quad of two triangles.
            stats.triangles += 2 * count;
        }
        stats.uiVertices = static_cast<int>(frame.ui.vertices.size());
        for (const UiBatch& batch : frame.ui.batches) {
            if (batch.vertexCount == 0) continue;
            ++stats.drawCalls;
            stats.triangles += batch.vertexCount / 3;
        }
        ++stats.frames;
        // Negative sides become 0 so that ReadPixels can size its buffer from them.
        lastViewport = glm::max(frame.viewport, glm::ivec2(0));
        lastClear = frame.clearColor;
    }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (stats.frames == 0) return false;
        width = lastViewport.x;
        height = lastViewport.y;
        // The cast makes the whole product size_t, so a large viewport does not overflow int.
        rgba.resize(static_cast<size_t>(width) * height * 4);
        uint8_t c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<uint8_t>(std::lround(std::clamp(lastClear[i], 0.0f, 1.0f) * 255.0f));
        // Repeats the four clear colour bytes for each pixel; a channel of 0.62 is stored as 158.
        for (size_t i = 0; i < rgba.size(); i += 4) std::copy(c, c + 4, rgba.begin() + i);
        return true;
    }

private:
    std::unordered_map<uint32_t, uint32_t> meshes;  // id -> triangle count
    std::vector<uint32_t> textures;
    uint32_t nextId = 1;
    glm::ivec2 lastViewport{0};
    glm::vec4 lastClear{0.0f};
};

}  // namespace

std::unique_ptr<RenderBackend> MakeNullRenderBackend() {
    return std::make_unique<NullRenderBackend>();
}

}  // namespace engine
