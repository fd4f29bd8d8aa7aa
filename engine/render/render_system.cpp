#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {
// Live component lists; components register themselves while enabled.
std::vector<MeshRenderer*>& Renderers() {
    static std::vector<MeshRenderer*> v;
    return v;
}
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> v;
    return v;
}
std::vector<Light*>& Lights() {
    static std::vector<Light*> v;
    return v;
}
std::vector<ParticleSystem*>& Emitters() {
    static std::vector<ParticleSystem*> v;
    return v;
}
template <class T>
void Add(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void Remove(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}
vec4 ToVec(Color c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

RenderSystem::RenderSystem(World& w, std::unique_ptr<RenderBackend> b)
    : world(w), backend(b ? std::move(b) : MakeNullRenderBackend()) {
    instance = this;
    world.AddSystem(this);
    frame.opaque.reserve(1024);
    frame.transparent.reserve(256);
    frame.particles.reserve(2048);
}

RenderSystem::~RenderSystem() {
    world.RemoveSystem(this);
    if (instance == this) instance = nullptr;
}

void RenderSystem::Register(MeshRenderer& r) { Add(Renderers(), r); }
void RenderSystem::Unregister(MeshRenderer& r) {
    Remove(Renderers(), r);
    if (instance && r.HasOwnMesh() && r.gpuMesh) {
        instance->releasedMeshes.push_back(r.gpuMesh);
        r.gpuMesh = {};
    }
}
void RenderSystem::Register(Camera& c) { Add(Cameras(), c); }
void RenderSystem::Unregister(Camera& c) { Remove(Cameras(), c); }
void RenderSystem::Register(Light& l) { Add(Lights(), l); }
void RenderSystem::Unregister(Light& l) { Remove(Lights(), l); }
void RenderSystem::Register(ParticleSystem& p) { Add(Emitters(), p); }
void RenderSystem::Unregister(ParticleSystem& p) { Remove(Emitters(), p); }

Camera* RenderSystem::MainCamera() {
    for (Camera* c : Cameras())
        if (c->isMain) return c;
    return Cameras().empty() ? nullptr : Cameras().front();
}

void RenderSystem::SetViewport(glm::ivec2 pixels) {
    frame.viewport = {std::max(1, pixels.x), std::max(1, pixels.y)};
    Camera::SetScreenSize(frame.viewport.x, frame.viewport.y);
}

void RenderSystem::OnObjectTeardown(SceneObject&) {}

MeshHandle RenderSystem::MeshFor(MeshRenderer& r) {
    const MeshData* data = r.Mesh();
    if (!data) return {};
    if (r.HasOwnMesh()) {
        if (!r.gpuMesh) {
            r.gpuMesh = backend->CreateMesh(*data);
            r.uploadedVersion = r.MeshVersion();
        } else if (r.uploadedVersion != r.MeshVersion()) {
            backend->UpdateMesh(r.gpuMesh, *data);
            r.uploadedVersion = r.MeshVersion();
        }
        return r.gpuMesh;
    }
    auto it = sharedMeshes.find(data);
    if (it == sharedMeshes.end()) it = sharedMeshes.emplace(data, backend->CreateMesh(*data)).first;
    return it->second;
}

void RenderSystem::Gather() {
    frame.Clear();
    Camera* cam = MainCamera();
    if (cam) {
        frame.camera = cam->ToRenderCamera();
        frame.clearColor = ToVec(cam->backgroundColor);
    }
    for (Light* l : Lights()) {
        if (l->type == LightType::Directional) {
            DirectionalLight d;
            d.direction = l->transform.Forward();
            d.color = {l->color.r, l->color.g, l->color.b};
            d.intensity = l->intensity;
            d.castsShadows = l->shadows;
            frame.directionalLights.push_back(d);
        } else {
            PointLight p;
            p.position = l->transform.Position();
            p.color = {l->color.r, l->color.g, l->color.b};
            p.intensity = l->intensity;
            p.range = l->range;
            frame.pointLights.push_back(p);
        }
    }
    for (MeshRenderer* r : Renderers()) {
        DrawItem item;
        item.mesh = MeshFor(*r);
        if (!item.mesh) continue;
        item.model = r->transform.LocalToWorld();
        item.baseColor = ToVec(r->EffectiveColor());
        const Material* m = r->SharedMaterial();
        item.emission = m ? vec3(m->emission.r, m->emission.g, m->emission.b) : vec3(0);
        item.castsShadows = r->castShadows;
        (r->IsTransparent() ? frame.transparent : frame.opaque).push_back(item);
    }
    for (ParticleSystem* ps : Emitters()) {
        if (ps->Particles().empty()) continue;
        ParticleBatch batch;
        batch.first = static_cast<uint32_t>(frame.particles.size());
        batch.additive = ps->additive;
        const glm::mat4& local = ps->transform.LocalToWorld();
        for (const auto& p : ps->Particles()) {
            const float t = p.age / p.lifetime;
            ParticleSprite s;
            s.position = ps->worldSpace ? p.position : vec3(local * vec4(p.position, 1));
            s.size = p.size * (1 + (ps->endSizeMultiplier - 1) * t);
            s.color = ToVec(Color::Lerp(ps->startColor, ps->endColor, t));
            frame.particles.push_back(s);
        }
        batch.count = static_cast<uint32_t>(frame.particles.size()) - batch.first;
        frame.particleBatches.push_back(batch);
    }
    if (uiPass) uiPass(frame.ui, frame.viewport);
}

void RenderSystem::Render() {
    for (MeshHandle h : releasedMeshes) backend->DestroyMesh(h);
    releasedMeshes.clear();
    if (!enabled) return;
    Gather();
    backend->Render(frame);
    if (!screenshotPath.empty()) {
        WriteScreenshot(screenshotPath);
        screenshotPath.clear();
    }
}

bool RenderSystem::WriteScreenshot(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!backend->ReadPixels(rgba, w, h) || w <= 0 || h <= 0) {
        Log::Error("Screenshot " + path.string() + " failed: no pixels to read.");
        return false;
    }
    if (!WritePng(path, w, h, rgba.data())) {
        Log::Error("Screenshot " + path.string() + " could not be written.");
        return false;
    }
    Log::Info("Screenshot written to " + path.string());
    return true;
}

}  // namespace engine
