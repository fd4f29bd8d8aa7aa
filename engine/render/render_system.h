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

    void Render() override;
    void OnObjectTeardown(SceneObject& object) override;

private:
    void Gather();
    MeshHandle MeshFor(MeshRenderer& r);

    static inline RenderSystem* instance = nullptr;
    World& world;
    std::unique_ptr<RenderBackend> backend;
    RenderFrame frame;
    UiPass uiPass;
    std::filesystem::path screenshotPath;
    std::unordered_map<const MeshData*, MeshHandle> sharedMeshes;
    std::vector<MeshHandle> releasedMeshes;
    bool enabled = true;
};

}  // namespace engine
