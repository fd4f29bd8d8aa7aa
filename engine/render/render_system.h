#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/render_backend.h"

namespace engine {

class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class Font;

// Gathers the enabled cameras, renderers, lights and particle systems into a frame for the
// backend (OpenGL in the window, the null backend headless) at the render point of the frame.
class RenderSystem : public WorldSystem {
public:
    RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    static RenderSystem* Instance() { return instance; }

    static void Register(MeshRenderer& r);
    static void Unregister(MeshRenderer& r);
    static void Register(Camera& c);
    static void Unregister(Camera& c);
    static void Register(Light& l);
    static void Unregister(Light& l);
    static void Register(ParticleSystem& p);
    static void Unregister(ParticleSystem& p);
    static Camera* MainCamera();

    RenderBackend& Backend() { return *backend; }
    // From the next frame on; see RenderQuality.
    void SetQuality(const RenderQuality& quality) { backend->SetQuality(quality); }
    const RenderFrame& LastFrame() const { return frame; }
    void SetViewport(glm::ivec2 pixels);
    glm::ivec2 Viewport() const { return frame.viewport; }
    // Headless runs that need no frames (fast autoplay) can switch building off.
    void SetEnabled(bool on) { enabled = on; }

    // UI systems add their screen-space triangles here, after the 3D scene is gathered.
    using UiPass = std::function<void(UiDrawList& list, glm::ivec2 viewport)>;
    void SetUiPass(UiPass pass) { uiPass = std::move(pass); }

    // Writes the next rendered frame to a PNG; false when it cannot.
    void RequestScreenshot(std::filesystem::path path) { screenshotPath = std::move(path); }
    bool WriteScreenshot(const std::filesystem::path& path);

    // A few lines drawn over everything at the top of the screen (the frame statistics);
    // empty draws nothing.
    void SetOverlayText(std::string text) { overlayText = std::move(text); }
    const std::string& OverlayText() const { return overlayText; }
    // Wall-clock seconds the last Render took: gathering the frame and handing it to the backend.
    double LastRenderSeconds() const { return lastRenderSeconds; }

    // A renderer whose pose and mesh stayed the same this many frames is drawn as stationary.
    static constexpr uint32_t kStillFrames = 30;

    void Render() override;
    void OnObjectTeardown(SceneObject& object) override;

private:
    void Gather();
    // The mesh to draw and the scale to draw it at: same-shaped primitives of any size share
    // one unit mesh, scaled in the model matrix. Round shapes come in detail levels picked by
    // their size on screen; `shadowMesh` is the level the shadow map draws.
    MeshHandle MeshFor(MeshRenderer& r, vec3& scale, MeshHandle& shadowMesh);
    MeshHandle RoundShapeLevel(int shape, int level);
    void AppendOverlay();

    static inline RenderSystem* instance = nullptr;
    World& world;
    std::unique_ptr<RenderBackend> backend;
    RenderFrame frame;
    UiPass uiPass;
    std::filesystem::path screenshotPath;
    std::unordered_map<const MeshData*, MeshHandle> sharedMeshes;
    MeshHandle roundShapes[3][4];  // sphere, cylinder, cone; finest first
    // Pixels on screen per world unit of radius at one unit of distance (perspective) or at
    // any distance (orthographic); set per frame.
    float pixelsPerRadius = 0;
    bool orthographic = false;
    std::vector<MeshHandle> releasedMeshes;
    bool enabled = true;
    std::string overlayText;
    std::unique_ptr<Font> overlayFont;
    bool overlayFontFailed = false;
    double lastRenderSeconds = 0;
};

}  // namespace engine
