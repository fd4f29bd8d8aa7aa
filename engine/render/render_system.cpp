/*
 * Turns the enabled components into a RenderFrame and hands it to the backend. Components enter
 * and leave static lists; each Render call frees queued meshes, then Gather refills the frame with
 * camera, lights, mesh items, particles, UI and overlay before the backend draws it. Meshes are
 * uploaded on first use and cached: round shapes by detail level, other shared data by address,
 * and a renderer's own mesh on the renderer itself. A requested screenshot is read back after
 * drawing.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/mesh_library.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/image_io.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {
// Live component lists; components register themselves while enabled.
std::vector<MeshRenderer*>& Renderers() {
    // A static inside a function is built on first use, so a component can register before any
    // RenderSystem exists. The lists belong to the process, not to one system.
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
    // Registering twice has no effect, so a component is never gathered twice.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void Remove(std::vector<T*>& list, T& item) {
    // Keeps the order of the rest, which MainCamera relies on for its fallback, and does nothing
    // if the item is absent.
    std::erase(list, &item);
}
vec4 ToVec(Color c) { return {c.r, c.g, c.b, c.a}; }

// Sphere rings and segments of each detail level, finest first; cylinders and cones use the
// segments.
constexpr int kRoundSegments[4] = {24, 16, 12, 8};
constexpr int kSphereRings[4] = {16, 10, 8, 6};
constexpr int kShadowLevel = 2;  // soft, coarse shadow texels hide the difference
// How far a level's outline may stray from the true circle, in pixels.
constexpr float kOutlineError = 1.0f;

// These numbers select the row of roundShapes and the generator in RoundShapeLevel, so all three
// must agree.
int RoundShapeIndex(const std::string& shape) {
    if (shape == "sphere") return 0;
    if (shape == "cylinder") return 1;
    if (shape == "cone") return 2;
    return -1;
}

// The coarsest level whose polygon stays within kOutlineError of a circle this many pixels wide.
int DetailLevel(float radiusPixels) {
    // At or below the allowed error the coarsest level will do. The negated test also catches NaN,
    // and it keeps tiny radii away from acos, whose argument could fall below -1.
    if (!(radiusPixels > kOutlineError)) return 3;
    // A polygon with n sides strays from its circle by radius * (1 - cos(pi / n)); this solves for
    // n. A radius of 50 pixels needs about 15.7 segments and gets 16, while 100 pixels needs about
    // 22.2 and gets 24.
    const float needed = glm::pi<float>() / std::acos(1.0f - kOutlineError / radiusPixels);
    for (int level = 3; level > 0; --level)
        if (static_cast<float>(kRoundSegments[level]) >= needed) return level;
    return 0;
}

// The scale that turns a shape's unit mesh into the sized one; false for shapes that do not
// scale that way (a capsule's caps stay round) or a size too thin to invert for the normals.
bool UnitShapeScale(const std::string& shape, vec3 size, vec3& scale) {
    // Signs are dropped, so a negative size gives the same scale as its positive one.
    size = glm::abs(size);
    if (shape == "box" || shape == "cube") scale = size;
    else if (shape == "sphere") scale = vec3(size.x);  // a sphere's size is its diameter
    else if (shape == "cylinder" || shape == "cone") scale = {size.x, size.y, size.x};
    else if (shape == "plane") scale = {size.x, 1.0f, size.z};
    else return false;
    // NaN fails the comparisons and infinity fails the sum. scale may already be written when this
    // returns false, so the caller resets it.
    return scale.x > 1e-5f && scale.y > 1e-5f && scale.z > 1e-5f && std::isfinite(scale.x + scale.y + scale.z);
}
}  // namespace

RenderSystem::RenderSystem(World& w, std::unique_ptr<RenderBackend> b)
    : world(w), backend(b ? std::move(b) : MakeNullRenderBackend()) {
    // The newest system becomes the one that the static Unregister reaches.
    instance = this;
    world.AddSystem(this);
    frame.opaque.reserve(1024);
    frame.transparent.reserve(256);
    frame.particles.reserve(2048);
}

RenderSystem::~RenderSystem() {
    world.RemoveSystem(this);
    // A newer system may have taken over the pointer, so it is cleared only if it still names this
    // one.
    if (instance == this) instance = nullptr;
}

void RenderSystem::Register(MeshRenderer& r) { Add(Renderers(), r); }
void RenderSystem::Unregister(MeshRenderer& r) {
    Remove(Renderers(), r);
    // The mesh is queued and destroyed at the start of the next Render. Clearing the handle makes
    // MeshFor upload again if the renderer returns. Shared meshes are left alone because other
    // renderers may use them.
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
    // The first camera marked main wins; otherwise the earliest registered one still in the list
    // is used, or null if there is none.
    for (Camera* c : Cameras())
        if (c->isMain) return c;
    return Cameras().empty() ? nullptr : Cameras().front();
}

void RenderSystem::SetViewport(glm::ivec2 pixels) {
    // At least one pixel a side keeps the dimensions usable as divisors.
    frame.viewport = {std::max(1, pixels.x), std::max(1, pixels.y)};
    Camera::SetScreenSize(frame.viewport.x, frame.viewport.y);
}

void RenderSystem::OnObjectTeardown(SceneObject&) {}

MeshHandle RenderSystem::RoundShapeLevel(int shape, int level) {
    // A reference, so the mesh built below is stored in the cache. If creation fails the handle
    // stays empty and the next call tries again.
    MeshHandle& handle = roundShapes[shape][level];
    if (!handle) {
        const int segments = kRoundSegments[level];
        // Built with diameter and height 1, so the scale from UnitShapeScale equals the requested
        // size.
        const MeshData mesh = shape == 0   ? MakeSphere(0.5f, segments, kSphereRings[level])
                              : shape == 1 ? MakeCylinder(0.5f, 1.0f, segments)
                                           : MakeCone(0.5f, 1.0f, segments);
        handle = backend->CreateMesh(mesh);
    }
    return handle;
}

MeshHandle RenderSystem::MeshFor(MeshRenderer& r, vec3& scale, MeshHandle& shadowMesh) {
    scale = vec3(1);
    shadowMesh = {};
    // Plain shapes share one unit mesh across all sizes, with the size moved into the model
    // matrix. Own or deformed meshes have vertices of their own and take the path below.
    if (!r.HasOwnMesh() && r.DeformerCount() == 0 && UnitShapeScale(r.mesh, r.size, scale)) {
        if (const int shape = RoundShapeIndex(r.mesh); shape >= 0) {
            const glm::mat4& world = r.transform.LocalToWorld();
            // The lengths of the matrix columns are the world scale along each axis; the widest
            // axis decides the detail, so a stretched shape is not drawn too coarsely.
            const float widest = std::max({glm::length(vec3(world[0])) * scale.x,
                                           glm::length(vec3(world[1])) * scale.y,
                                           glm::length(vec3(world[2])) * scale.z});
            // At 720 pixels high and a 60 degree view, pixelsPerRadius is about 624. A sphere of
            // diameter 1 at distance 10 then has a radius of about 31 pixels and gets 16 segments.
            float radius = 0.5f * widest * pixelsPerRadius;
            // Perspective shrinks with distance; the floor avoids dividing by zero when the camera
            // sits at the object's centre.
            if (!orthographic) radius /= std::max(glm::distance(vec3(world[3]), frame.camera.position), 0.01f);
            shadowMesh = RoundShapeLevel(shape, kShadowLevel);
            return RoundShapeLevel(shape, DetailLevel(radius));
        }
        const MeshData* unit = MeshLibrary::Instance().Get(r.mesh, vec3(1));
        if (unit) {
            auto it = sharedMeshes.find(unit);
            // An empty handle from a failed creation is cached too, so bad data is not retried
            // every frame.
            if (it == sharedMeshes.end()) it = sharedMeshes.emplace(unit, backend->CreateMesh(*unit)).first;
            return it->second;
        }
    }
    // The attempt above may have changed scale before giving up, and the mesh fetched here already
    // has its full size.
    scale = vec3(1);
    const MeshData* data = r.Mesh();
    if (!data) return {};
    if (r.HasOwnMesh()) {
        // The version stored at upload limits later uploads to frames where the mesh has changed.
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
    // Clear leaves the camera and clear colour alone, so without a camera the previous frame's
    // values remain.
    frame.Clear();
    Camera* cam = MainCamera();
    if (cam) {
        frame.camera = cam->ToRenderCamera();
        frame.clearColor = ToVec(cam->backgroundColor);
    }
    // A perspective matrix has 0 in this corner and an orthographic one has 1.
    orthographic = frame.camera.projection[3][3] != 0.0f;
    // Pixels per world unit, at distance 1 for perspective. An orthographic view 10 units high on
    // 720 pixels gives 72.
    pixelsPerRadius = 0.5f * static_cast<float>(frame.viewport.y) * std::abs(frame.camera.projection[1][1]);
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
        vec3 scale;
        item.mesh = MeshFor(*r, scale, item.shadowMesh);
        if (!item.mesh) continue;
        item.model = r->transform.LocalToWorld();
        // Multiplied on the right, so the size applies in local space before the object's own
        // transform.
        if (scale != vec3(1)) item.model = glm::scale(item.model, scale);
        // Detail levels change as the camera moves; the shape the shadow map draws does not.
        const MeshHandle shape = item.shadowMesh ? item.shadowMesh : item.mesh;
        // The version is compared as well because an own mesh is updated in place and keeps its
        // handle. Any difference restarts the count.
        if (item.model == r->drawnModel && shape == r->drawnMesh && r->MeshVersion() == r->drawnVersion) {
            // Stops at the threshold, so the counter cannot overflow on objects that never move.
            if (r->stillFrames < kStillFrames) ++r->stillFrames;
        } else {
            r->drawnModel = item.model;
            r->drawnMesh = shape;
            r->drawnVersion = r->MeshVersion();
            r->stillFrames = 0;
        }
        item.stationary = r->stillFrames >= kStillFrames;
        item.baseColor = ToVec(r->EffectiveColor());
        const Material* m = r->SharedMaterial();
        item.emission = m ? vec3(m->emission.r, m->emission.g, m->emission.b) : vec3(0);
        item.castsShadows = r->castShadows;
        (r->IsTransparent() ? frame.transparent : frame.opaque).push_back(item);
    }
    for (ParticleSystem* ps : Emitters()) {
        if (ps->Particles().empty()) continue;
        ParticleBatch batch;
        // Taken before the sprites are added, so first and the count computed afterwards describe
        // exactly this emitter's range.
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
    // UI is added after the scene and the overlay last, so the overlay lands on top in draw order.
    if (uiPass) uiPass(frame.ui, frame.viewport);
    if (!overlayText.empty()) AppendOverlay();
}

void RenderSystem::AppendOverlay() {
    // The font is loaded on first use. A failure is remembered, so neither the load nor the
    // warning repeats each frame.
    if (!overlayFont && !overlayFontFailed) {
        overlayFont = Font::Load(AssetDatabase::Instance().Resolve("fonts/DejaVuSans.ttf"), 32.0f);
        if (overlayFont && !overlayFont->CreateTexture(*backend)) overlayFont.reset();
        overlayFontFailed = !overlayFont;
        if (overlayFontFailed) Log::Warning("The frame statistics font could not be loaded; they are not drawn.");
    }
    if (!overlayFont) return;
    TextStyle style;
    // One fortieth of the height within limits: 720 gives 18, 1080 gives 27 and 2160 is held at
    // 28.
    style.size = std::clamp(static_cast<float>(frame.viewport.y) / 40.0f, 12.0f, 28.0f);
    style.richText = false;
    style.align = TextAlign::Left;
    const glm::vec2 size = overlayFont->Measure(overlayText, style);
    const float pad = style.size * 0.4f;
    // Centred across the screen, with the box's top edge one pad below the top of the viewport.
    const UiRect box{(static_cast<float>(frame.viewport.x) - size.x) * 0.5f - pad,
                     static_cast<float>(frame.viewport.y) - size.y - 3.0f * pad, size.x + 2.0f * pad,
                     size.y + 2.0f * pad};
    // The backdrop goes in before the text, or it would cover it.
    frame.ui.AddQuad(box, {0.0f, 0.0f, 0.0f, 0.6f});
    overlayFont->AppendText(frame.ui, overlayText, {box.x + pad, box.y + pad, size.x, size.y}, style);
}

void RenderSystem::Render() {
    const auto start = std::chrono::steady_clock::now();
    // Runs even while rendering is disabled, so the queue does not keep growing.
    for (MeshHandle h : releasedMeshes) backend->DestroyMesh(h);
    releasedMeshes.clear();
    if (!enabled) {
        // A pending screenshot is kept and taken on the next enabled frame.
        lastRenderSeconds = 0;
        return;
    }
    Gather();
    backend->Render(frame);
    // Measured before the screenshot, so writing the image does not distort the frame time.
    lastRenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!screenshotPath.empty()) {
        WriteScreenshot(screenshotPath);
        // Cleared whether or not the write succeeded, so each request is tried once.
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
