/*
 * Draws a frame with OpenGL 3.3: the shadow map of one directional light, then opaque meshes,
 * transparent meshes and particles, then the resolve or scaling to the window, and last the UI.
 * The factory at the end checks the context, builds the backend and runs Init, and hands it out
 * only when both succeed. Meshes and textures are then created by handle, and Render looks them up
 * from the frame it is given. Scratch lists are refilled each frame, while the kept shadow map,
 * its caster list and the scene targets live on between frames. Steps lean on bound OpenGL state
 * left by earlier ones, so the order inside Render matters.
 */
#include "engine/render/gl_render_backend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

#include <epoxy/gl.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/gl_shaders.h"

namespace engine {

namespace {

// The limits come from the shader header, so the light arrays filled here and the header's own
// limits cannot drift apart.
constexpr int kMaxDirectional = gl_shaders::MaxDirectionalLights;
constexpr int kMaxPoint = gl_shaders::MaxPointLights;
// Casters this far behind the shadowed region (towards the light) still cast into it.
constexpr float kShadowBackExtent = 60.0f;
// The shadow map covers this much more than the shadowed region needs, so it can stay where it
// is (keeping the still casters drawn) while the camera moves about.
constexpr float kShadowMargin = 1.2f;
// Past this many moving casters a frame, their old places are restored as one rectangle.
constexpr size_t kMaxRestoreRects = 12;
// Still casters missing from the kept map are drawn each frame until this many have gathered or
// the first has waited this many frames.
constexpr size_t kMaxWaitingCasters = 24;
// Both waiting limits are compared with a strict greater-than: the 25th missing caster, or the
// 181st frame in a row with one missing, triggers the full redraw.
constexpr uint32_t kMaxWaitingFrames = 180;

// Approximates display colour to linear light with a 2.2 power, so 0.5 becomes about 0.218 while 0
// and 1 stay put. Negative input is raised to 0 first, because pow of a negative base is
// undefined; values above 1 pass through and grow.
glm::vec3 ToLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

// Returns 0 on failure with the driver's log in error, cut at 1023 characters; the failed shader
// object is deleted here, so the caller has nothing to free.
GLuint CompileShader(GLenum type, const char* source, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const char* name, const char* vertex, const char* fragment) {
    std::string error;
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, error);
    // The fragment shader is not tried when the vertex shader failed, so error still holds the
    // first failure when it is logged below.
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, fragment, error) : 0;
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            error = log;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Once linked, the program keeps what it needs. A shader still attached is only marked for
    // deletion and goes away with the program, so these calls are right on success and on failure
    // alike.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) Log::Error(std::string("Shader ") + name + " does not build: " + error);
    return program;
}

GLuint LinkProgram(const gl_shaders::ProgramSource& source) {
    return LinkProgram(source.name, source.vertex, source.fragment);
}

// Capacities count vertices and indices, not bytes, and do not shrink when an update brings less
// data; indexCount is what gets drawn. The bounds are in mesh space and are carried to the world
// for each draw.
struct GlMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    GLsizei indexCount = 0;
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    uint32_t version = 0;  // bumped by each update, so kept shadows know the shape changed
};

// Held as centre and half size rather than as corners, which lets both the transform and the plane
// test work with absolute values.
struct Aabb {
    glm::vec3 centre{0.0f};
    glm::vec3 extent{0.0f};
};

// Moves the centre by the matrix and grows the half size by the absolute values of its 3x3 part,
// which gives the tightest axis-aligned box around the turned box without visiting its corners. A
// half size of (2, 1, 0) turned 45 degrees about z gets an x extent of 0.707 * 2 + 0.707 * 1,
// about 2.12.
Aabb WorldBounds(const GlMesh& mesh, const glm::mat4& model) {
    const glm::vec3 c = 0.5f * (mesh.boundsMin + mesh.boundsMax);
    const glm::vec3 e = 0.5f * (mesh.boundsMax - mesh.boundsMin);
    Aabb box;
    box.centre = glm::vec3(model * glm::vec4(c, 1.0f));
    const glm::mat3 m(model);
    for (int i = 0; i < 3; ++i)
        box.extent[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
    return box;
}

// The six planes of a view-projection's clip volume (OpenGL's -w..w on every axis), pointing in.
struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& m) {
        // glm stores columns, so the rows are gathered by hand. For a point p, dot(r3 + r0, p) is
        // w + x, which is negative exactly when the point lies beyond the left plane; the other
        // five follow the same pattern.
        const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }

    // Compares the centre's distance with the box's reach along each plane normal, and rejects
    // only a box wholly behind one plane. The planes are not normalised, which is fine because
    // distance and reach scale alike and only the sign counts. A box near a corner of the volume
    // can pass although it is outside, which costs a draw but loses nothing.
    bool Sees(const Aabb& box) const {
        for (const glm::vec4& p : planes) {
            const glm::vec3 n(p);
            const float d = glm::dot(n, box.centre) + p.w;
            const float r = glm::dot(glm::abs(n), box.extent);
            if (d + r < 0.0f) return false;
        }
        return true;
    }
};

// Folds the bytes in one at a time by xor and multiply, in the manner of FNV-1a, so order matters
// and calls can be chained by passing the last result in. It compares bit patterns, so 0.0 and
// -0.0 count as different.
uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// A rectangle of shadow-map texels, [x0, x1) by [y0, y1).
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// One copy of a mesh in a lit draw, as the lit program's per-instance attributes read it.
struct Instance {
    glm::mat4 model;
    // The inverse transpose of the model's 3x3 part, worked out on the CPU once per instance
    // rather than once per vertex.
    glm::mat3 normalMatrix;
    glm::vec4 color;  // linear
    glm::vec3 emission;  // linear
};
// Locations 0 to 3 belong to the mesh's own vertices, so the instance data fills 4 to 12. That is
// 13 in all, within the 16 that OpenGL 3.3 guarantees.
constexpr GLuint kFirstInstanceAttribute = 4;
constexpr GLuint kInstanceAttributes = 9;  // four model columns, three normal columns, colour, emission

// Consecutive instances drawn with one mesh and texture.
struct DrawGroupRange {
    uint32_t mesh = 0;
    GLuint texture = 0;
    // Both count entries of the instances list, so one group reads instances[first] up to
    // instances[first + count - 1].
    uint32_t first = 0, count = 0;
};

// A depth texture and the framebuffer that draws into it.
struct DepthTarget {
    GLuint texture = 0, framebuffer = 0;
};

class GlRenderBackend final : public RenderBackend {
public:
    // Needs a current context, as it queries the driver. Multisampling is capped at 4 samples, and
    // a driver limit of 1 or less turns it off in PrepareSceneTarget.
    explicit GlRenderBackend(const RenderQuality& startQuality) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        maxMsaaSamples = std::min(4, static_cast<int>(maxSamples));
        quality = startQuality.Clamped();
    }

    // Builds what does not depend on the frame: programs, fallback textures, shadow maps and the
    // shared buffers. It returns false at the first failure and leaves the clean-up to the
    // destructor, which copes with names that are still 0.
    bool Init() {
        depth = LinkProgram(gl_shaders::ShadowDepth);
        particle = LinkProgram(gl_shaders::Particle);
        ui = LinkProgram(gl_shaders::Ui);
        post = LinkProgram(gl_shaders::Post);
        // The common variant proves the lit sources build; the others follow on first use.
        gl_shaders::LitVariant common;
        common.directional = 1;
        if (!depth || !particle || !ui || !post || !LitProgramFor(common)) return false;

        auto loc = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
        depthModel = loc(depth, "uModel");
        depthLightViewProj = loc(depth, "uLightViewProj");
        particleViewProj = loc(particle, "uViewProj");
        particleRight = loc(particle, "uCameraRight");
        particleUp = loc(particle, "uCameraUp");
        // glUniform1i acts on the program in use, so each program has to be made current before
        // its sampler is tied to texture unit 0. Samplers keep their unit, so this is done once.
        glUseProgram(particle);
        glUniform1i(loc(particle, "uTexture"), 0);
        uiScreen = loc(ui, "uScreen");
        glUseProgram(ui);
        glUniform1i(loc(ui, "uTexture"), 0);
        postTexel = loc(post, "uTexel");
        postSmooth = loc(post, "uSmooth");
        postScaled = loc(post, "uScaled");
        glUseProgram(post);
        glUniform1i(loc(post, "uScene"), 0);
        glUseProgram(0);

        const uint8_t white[4] = {255, 255, 255, 255};
        // Sampled by UI batches whose texture is unset or gone, so plain rectangles show their
        // vertex colour unchanged.
        whiteTexture = MakeGlTexture(1, 1, white, false);
        std::vector<uint8_t> dot(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Distance from the middle of the image, measured at pixel centres and scaled so
                // that the edge lies at 1. The alpha then follows a smoothstep: halfway out, a is
                // 0.5 and 0.25 * (3 - 1) gives 0.5, or about 128. The colour stays white
                // everywhere, so filtering does not darken the rim.
                float r = glm::length(glm::vec2(x + 0.5f, y + 0.5f) / 32.0f - 1.0f);
                float a = glm::clamp(1.0f - r, 0.0f, 1.0f);
                dot[(y * 64 + x) * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * a * a * (3 - 2 * a)));
            }
        }
        dotTexture = MakeGlTexture(64, 64, dot.data(), true);
        if (!PrepareShadowTargets()) return false;
        // Has to exist before the first CreateMesh, because each mesh's vertex array records this
        // buffer's name in its instance attributes. Later reallocations keep the name, so those
        // records stay valid.
        glGenBuffers(1, &instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        instanceCapacity = 256;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);

        // The corners run bottom left, bottom right, top left, top right, the order a four-vertex
        // triangle strip needs to form a quad. Half a unit each way makes a quad of side 1 before
        // the shader scales it.
        const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glGenVertexArrays(1, &particleVao);
        glBindVertexArray(particleVao);
        glGenBuffers(1, &particleCornerVbo);
        glBindBuffer(GL_ARRAY_BUFFER, particleCornerVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glGenBuffers(1, &particleVbo);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glEnableVertexAttribArray(1);
        // Reads four consecutive floats starting at position. With a divisor of 1 the attribute
        // advances once per sprite, so the four corners share it; RenderParticles sets the pointer
        // again for each batch.
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                              reinterpret_cast<void*>(offsetof(ParticleSprite, position)));
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                              reinterpret_cast<void*>(offsetof(ParticleSprite, color)));
        glVertexAttribDivisor(2, 1);

        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiVbo);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        // Stays without attributes. A core context refuses to draw with no vertex array bound,
        // even when the shader makes its positions without any input.
        glGenVertexArrays(1, &postVao);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        meshes.reserve(256);
        textures.reserve(64);
        order.reserve(1024);
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log::Error("OpenGL error " + std::to_string(error) + " while setting up the renderer");
            return false;
        }
        return true;
    }

    // Must run while the context is current. OpenGL ignores the name 0 in these deletes, so a
    // backend whose Init stopped halfway is torn down by the same code.
    ~GlRenderBackend() override {
        for (auto& [id, mesh] : meshes) FreeMesh(mesh);
        for (auto& [id, texture] : textures) glDeleteTextures(1, &texture);
        const GLuint ownedTextures[] = {whiteTexture, dotTexture};
        glDeleteTextures(2, ownedTextures);
        FreeShadowTargets();
        FreeSceneTargets();
        const GLuint buffers[] = {particleCornerVbo, particleVbo, uiVbo, instanceVbo};
        glDeleteBuffers(4, buffers);
        const GLuint arrays[] = {particleVao, uiVao, postVao};
        glDeleteVertexArrays(3, arrays);
        for (GLuint program : {depth, particle, ui, post}) glDeleteProgram(program);
        for (auto& [key, program] : litPrograms) glDeleteProgram(program.program);
    }

    // Records the attribute layout in a vertex array once, so drawing needs only that array and a
    // fresh instance offset. Rejected data is logged and yields an empty handle, before any OpenGL
    // object is made.
    MeshHandle CreateMesh(const MeshData& data) override {
        const char* reason = "";
        if (!ValidateMeshData(data, reason)) {
            Log::Error(std::string("Mesh not created: ") + reason);
            return {};
        }
        GlMesh mesh;
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ebo);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        const struct { GLint size; size_t offset; } attributes[] = {
            {3, offsetof(Vertex, position)}, {3, offsetof(Vertex, normal)},
            {2, offsetof(Vertex, uv)}, {4, offsetof(Vertex, color)}};
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<void*>(attributes[i].offset));
        }
        // The divisor makes these attributes step once per instance rather than once per vertex.
        // It is stored in the mesh's vertex array, so DrawGroup need not set it again.
        for (GLuint i = kFirstInstanceAttribute; i < kFirstInstanceAttribute + kInstanceAttributes; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        PointInstances(0);
        // PointInstances leaves the instance buffer bound, and Upload writes to whatever is bound
        // as the array buffer; without this line the vertices would land in the instance store.
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        Upload(mesh, data);
        glBindVertexArray(0);
        // Meshes and textures draw ids from the same counter and a freed id is not handed out
        // again, so a stale handle finds nothing instead of a newer object. The kept shadows rely
        // on this too, as the mesh id is part of their hash.
        MeshHandle handle{nextId++};
        meshes.emplace(handle.id, mesh);
        stats.meshes = static_cast<int>(meshes.size());
        return handle;
    }

    void UpdateMesh(MeshHandle handle, const MeshData& data) override {
        auto it = meshes.find(handle.id);
        if (it == meshes.end()) {
            Log::Error("UpdateMesh: mesh " + std::to_string(handle.id) + " does not exist");
            return;
        }
        const char* reason = "";
        // Checked before anything is touched, so bad data leaves the old geometry, bounds and
        // version as they were.
        if (!ValidateMeshData(data, reason)) {
            Log::Error("UpdateMesh: mesh " + std::to_string(handle.id) + " kept: " + reason);
            return;
        }
        // The vertex array must be bound before Upload, because the element buffer binding is part
        // of the vertex array's state and Upload changes it.
        glBindVertexArray(it->second.vao);
        glBindBuffer(GL_ARRAY_BUFFER, it->second.vbo);
        Upload(it->second, data);
        glBindVertexArray(0);
    }

    // An unknown handle is ignored, so destroying twice does no harm. A kept shadow of this mesh
    // disappears on the next shadow pass, when its hash is no longer found among the still
    // casters.
    void DestroyMesh(MeshHandle handle) override {
        auto it = meshes.find(handle.id);
        if (it == meshes.end()) return;
        FreeMesh(it->second);
        meshes.erase(it);
        stats.meshes = static_cast<int>(meshes.size());
    }

    // Refuses empty sizes, sizes beyond the driver's limit and missing pixels, logging which. The
    // pixel pointer must cover width * height * 4 bytes, as the rows are read tightly packed.
    TextureHandle CreateTexture(int width, int height, const uint8_t* rgba, bool filter) override {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        if (width <= 0 || height <= 0 || width > maxSize || height > maxSize || !rgba) {
            Log::Error("Texture not created: " + std::to_string(width) + "x" +
                       std::to_string(height) + (rgba ? "" : " without pixels"));
            return {};
        }
        TextureHandle handle{nextId++};
        textures.emplace(handle.id, MakeGlTexture(width, height, rgba, filter));
        stats.textures = static_cast<int>(textures.size());
        return handle;
    }

    // Draws that still name this handle fall back in TextureFor, to the untextured program for
    // meshes and to a built-in texture for particles and UI.
    void DestroyTexture(TextureHandle handle) override {
        auto it = textures.find(handle.id);
        if (it == textures.end()) return;
        glDeleteTextures(1, &it->second);
        textures.erase(it);
        stats.textures = static_cast<int>(textures.size());
    }

    // The order is fixed by dependencies: the shadow map comes before the lit pass that samples
    // it, all instances are uploaded before the first draw, blended draws follow the opaque depths
    // they test against, and the UI goes on top after the scene has reached the window.
    void Render(const RenderFrame& frame) override {
        stats.drawCalls = stats.shadowDrawCalls = stats.skippedDraws = stats.particles = 0;
        stats.culledDraws = 0;
        stats.triangles = stats.shadowTriangles = 0;
        stats.uiVertices = static_cast<int>(frame.ui.vertices.size());
        ++stats.frames;
        viewport = glm::clamp(frame.viewport, glm::ivec2(0), glm::ivec2(16384));
        // The quality may have changed since the last frame. A different map size means two new
        // depth textures, which also discards the kept shadows.
        if (quality.shadowMapSize != shadowSize && !PrepareShadowTargets()) {
            Log::Error("Shadow maps of " + std::to_string(quality.shadowMapSize) +
                       " texels could not be made; keeping " + std::to_string(shadowSize));
            quality.shadowMapSize = shadowSize;
        }
        // A 1920x1080 window at a render scale of 0.75 gives a 1440x810 scene. The lower limit of
        // 1 keeps a tiny window from rounding to a target without pixels; the next line puts the
        // zero back when the window itself is empty.
        sceneSize = glm::max(glm::ivec2(glm::round(glm::vec2(viewport) * quality.renderScale)), glm::ivec2(1));
        if (viewport.x == 0 || viewport.y == 0) sceneSize = viewport;

        const glm::mat4 viewProj = frame.camera.projection * frame.camera.view;
        // Only the first directional light that asks for shadows gets them, since there is a
        // single working map. The pointer leads into the frame's own list, and PrepareLighting
        // later recognises the light by its address.
        const DirectionalLight* caster = nullptr;
        for (const DirectionalLight& light : frame.directionalLights) {
            if (light.castsShadows) {
                caster = &light;
                break;
            }
        }
        glm::mat4 shadowMatrix(1.0f);
        // Stays 0 when there is no caster or the region cannot be placed. PrepareLighting takes
        // that as the sign to light the frame without shadows.
        float shadowTexel = 0.0f;
        if (caster) RenderShadowMap(frame, *caster, shadowMatrix, shadowTexel);

        // Comes after the shadow pass because that pass binds framebuffers of its own and would
        // undo this binding.
        const SceneTarget target = PrepareSceneTarget();
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.size.x, target.size.y);
        // glClear obeys the depth mask, so with depth writes off the old depths would survive the
        // clear.
        glDepthMask(GL_TRUE);
        glClearColor(frame.clearColor.x, frame.clearColor.y, frame.clearColor.z, frame.clearColor.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A minimised window ends here with nothing but a clear; the passes below would otherwise
        // work with a zero-sized viewport.
        if (viewport.x == 0 || viewport.y == 0) return;

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);

        PrepareLighting(frame, viewProj, caster, shadowMatrix, shadowTexel);
        // Other programs have run since the last lit pass, so the remembered program is no longer
        // the one in use.
        currentLit = nullptr;
        // Marks the lighting held by each lit program as out of date; UseLit uploads it again the
        // first time a program is needed in this frame. The counter is 1 on the first frame, which
        // sets it apart from the 0 of a program not yet used.
        ++litFrame;
        glActiveTexture(GL_TEXTURE1);
        // The working shadow map stays on unit 1 for the whole lit pass, while DrawGroup switches
        // unit 0 only.
        glBindTexture(GL_TEXTURE_2D, shadowWork.texture);
        // A value that matches no texture name in use, so the first textured group is sure to
        // bind.
        boundTexture = ~0u;
        const Frustum view(viewProj);
        // Near first, so hidden pixels fail the depth test before they are shaded; copies of
        // one mesh go in one draw, placed where its nearest copy is.
        instances.clear();
        groups.clear();
        Collect(frame.opaque, frame.camera, view);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        AddGroups(frame.opaque, true);
        // Opaque and transparent groups share one list and one upload; this index is where the
        // second part begins.
        const size_t opaqueGroups = groups.size();
        // Far first, one at a time; equal depths keep submission order.
        Collect(frame.transparent, frame.camera, view);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        AddGroups(frame.transparent, false);
        // Must follow both AddGroups calls and precede the first DrawGroup, because the groups
        // hold offsets into this one buffer.
        UploadInstances();
        for (size_t g = 0; g < opaqueGroups; ++g) DrawGroup(groups[g]);

        glEnable(GL_BLEND);
        // Colour is mixed by the source alpha, while alpha itself accumulates as coverage: drawing
        // 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are still hidden by opaque ones but leave no depth, so one does not cut
        // out another drawn after it.
        glDepthMask(GL_FALSE);
        for (size_t g = opaqueGroups; g < groups.size(); ++g) DrawGroup(groups[g]);

        RenderParticles(frame, viewProj);
        FinishScene(target);
        // Runs after the scene has been scaled and smoothed, so text and panels are drawn at the
        // window's own resolution whatever the render scale.
        RenderUi(frame);

        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    // Reads the window's framebuffer, so it belongs after Render and before the buffers are
    // swapped, when a back buffer's content becomes undefined. Rows come bottom first, as OpenGL
    // stores them. It returns false before the first frame and for an empty viewport, leaving the
    // outputs alone.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (stats.frames == 0 || viewport.x == 0 || viewport.y == 0) return false;
        width = viewport.x;
        height = viewport.y;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Makes the rows tightly packed, which is what the size of rgba assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // The screen is opaque whatever the window's alpha bits picked up from blending.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log::Error("ReadPixels failed with OpenGL error " + std::to_string(error));
            return false;
        }
        return true;
    }

private:
    struct LitUniforms {
        GLint viewProj, ambient, cameraPos, dirDirection, dirColor, pointPosRange, pointColor,
            shadowMatrix, shadowToLight, shadowTexel, shadowMapTexel, shadowStrength,
            shadowDistance, fogColor, fog;
    };

    // Where the 3D scene is drawn this frame and what must happen to reach the window.
    struct SceneTarget {
        GLuint framebuffer = 0;
        glm::ivec2 size{0};
        bool multisampled = false;
        bool offscreen = false;  // a texture the post pass copies (and smooths) to the window
    };

    // Leaves the new texture bound on whichever unit is active. That does not disturb drawing,
    // because each pass binds its own textures before use.
    GLuint MakeGlTexture(int width, int height, const uint8_t* rgba, bool filter) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (filter) {
            // Must follow the image upload, as the smaller levels are computed from level 0.
            // Without filtering there is only level 0, and a mipmap minification filter would make
            // the texture incomplete.
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        return texture;
    }

    // Treats an unset handle and a destroyed texture alike, so a caller has only the fallback to
    // deal with. Mesh draws pass 0 here to choose the untextured program.
    GLuint TextureFor(TextureHandle handle, GLuint fallback) const {
        if (!handle) return fallback;
        auto it = textures.find(handle.id);
        return it == textures.end() ? fallback : it->second;
    }

    // Expects the mesh's VAO and vertex buffer bound. Vertex colours go up in linear colour,
    // as the lit program works in.
    void Upload(GlMesh& mesh, const MeshData& data) {
        // Works on a copy because the caller's data is const. The scratch vector keeps its
        // capacity, so a mesh rewritten each frame stops allocating once it has grown. Pure white
        // is left out of the conversion below since the power would not change it.
        uploadScratch.assign(data.vertices.begin(), data.vertices.end());
        for (Vertex& v : uploadScratch)
            if (v.color.x != 1.0f || v.color.y != 1.0f || v.color.z != 1.0f)
                v.color = glm::vec4(ToLinear(glm::vec3(v.color)), v.color.w);
        const Vertex* vertices = uploadScratch.data();
        const size_t vertexBytes = data.vertices.size() * sizeof(Vertex);
        const size_t indexBytes = data.indices.size() * sizeof(uint32_t);
        // A first upload allocates a store of exactly the right size, hinted as static. Outgrowing
        // that store shows the mesh is being changed, so the larger one is hinted as dynamic.
        if (data.vertices.size() > mesh.vertexCapacity || mesh.vertexCapacity == 0) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices,
                         mesh.vertexCapacity ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            mesh.vertexCapacity = data.vertices.size();
        } else if (vertexBytes > 0) {
            // Orphan the old storage so a deformer rewriting it every frame never waits for the
            // GPU to finish drawing last frame's vertices.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertexCapacity * sizeof(Vertex)),
                         nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices);
        }
        // Changes the bound vertex array as well as the buffer binding, which is why the mesh's
        // own array must be bound on entry.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        if (data.indices.size() > mesh.indexCapacity || mesh.indexCapacity == 0) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes),
                         data.indices.data(), mesh.indexCapacity ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            mesh.indexCapacity = data.indices.size();
        } else if (indexBytes > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes),
                            data.indices.data());
        }
        mesh.indexCount = static_cast<GLsizei>(data.indices.size());
        mesh.boundsMin = data.boundsMin;
        mesh.boundsMax = data.boundsMax;
        // Part of the hash that identifies a still shadow caster, so reshaping a mesh makes its
        // old shadow count as lost and its new shape as missing.
        ++mesh.version;
    }

    // Deletes the OpenGL objects only; the callers remove or drop the map entry themselves.
    static void FreeMesh(GlMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        const GLuint buffers[] = {mesh.vbo, mesh.ebo};
        glDeleteBuffers(2, buffers);
    }

    // ---------------------------------------------------------------------------------------
    // Scene targets

    SceneTarget PrepareSceneTarget() {
        // Starts as the window itself, framebuffer 0 at viewport size, so each target that cannot
        // be made falls back to drawing straight there.
        SceneTarget target;
        target.size = viewport;
        if (viewport.x == 0 || viewport.y == 0) return target;
        const bool msaa = quality.antiAliasing == AntiAliasing::Multisample && maxMsaaSamples > 1;
        // Besides smoothing, a scene size that differs from the window's also calls for the extra
        // texture, since scaling happens in the post pass. With multisampling chosen, this is the
        // only way it becomes true.
        const bool needsPost = quality.antiAliasing == AntiAliasing::Smoothing || sceneSize != viewport;
        // The prepare functions return early when a target exists, so freeing the old ones here is
        // what makes them allocate at the new size.
        if (targetSize != sceneSize) FreeSceneTargets();
        targetSize = sceneSize;
        // A target the quality no longer asks for is given back.
        if (!msaa) FreeMsaaTarget();
        if (!needsPost) FreeOffscreenTarget();
        if (msaa && PrepareMsaaTarget()) {
            target.framebuffer = msaaFramebuffer;
            target.size = sceneSize;
            target.multisampled = true;
            target.offscreen = needsPost;
        } else if (needsPost && PrepareOffscreenTarget()) {
            target.framebuffer = offscreenFramebuffer;
            target.size = sceneSize;
            target.offscreen = true;
        }
        // In the multisampled case this is where the texture that receives the resolved samples is
        // made; otherwise it already exists and the call returns at once.
        if (target.offscreen && !PrepareOffscreenTarget()) target.offscreen = false;
        return target;
    }

    // Brings the drawn scene to the window: resolves the samples, then scales and smooths.
    void FinishScene(const SceneTarget& target) {
        // The samples cannot be read by the post program directly, so they are first averaged into
        // the offscreen texture, or into the window when no post pass follows.
        if (target.multisampled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
            const bool toWindow = !target.offscreen;
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toWindow ? 0 : offscreenFramebuffer);
            const glm::ivec2 to = toWindow ? viewport : sceneSize;
            glBlitFramebuffer(0, 0, sceneSize.x, sceneSize.y, 0, 0, to.x, to.y, GL_COLOR_BUFFER_BIT,
                              sceneSize == to ? GL_NEAREST : GL_LINEAR);
        }
        // The UI pass depends on the window being bound here, whether or not the post pass runs.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!target.offscreen) return;
        glViewport(0, 0, viewport.x, viewport.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(post);
        // The size of one scene pixel in texture coordinates, taken from the scene rather than the
        // window because that is the texture being sampled.
        glUniform2f(postTexel, 1.0f / static_cast<float>(sceneSize.x), 1.0f / static_cast<float>(sceneSize.y));
        glUniform1i(postSmooth, quality.antiAliasing == AntiAliasing::Smoothing ? 1 : 0);
        glUniform1i(postScaled, sceneSize != viewport ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, offscreenColor);
        glBindVertexArray(postVao);
        // Three vertices with no attributes: the vertex shader has to derive the positions itself.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // (Re)allocates the multisampled target for the scene's size; a driver that refuses it
    // leaves the backend drawing without multisampling.
    bool PrepareMsaaTarget() {
        if (msaaFramebuffer) return true;
        // A refusal is remembered for the life of the backend, so a driver that cannot do it is
        // asked, and the warning logged, only once.
        if (msaaRefused) return false;
        glGenFramebuffers(1, &msaaFramebuffer);
        glGenRenderbuffers(1, &msaaColor);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, maxMsaaSamples, GL_RGBA8, sceneSize.x, sceneSize.y);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, maxMsaaSamples, GL_DEPTH_COMPONENT24,
                                         sceneSize.x, sceneSize.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
        // Both attachments must have the same sample count for the framebuffer to be complete,
        // hence maxMsaaSamples in both allocations above.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warning("Multisampling is not available; drawing without it");
            FreeMsaaTarget();
            // Set after the partly built target has been freed. From then on PrepareSceneTarget
            // takes its other routes.
            msaaRefused = true;
            return false;
        }
        return true;
    }

    bool PrepareOffscreenTarget() {
        // The framebuffer name doubles as the sign that the texture and depth buffer exist at the
        // current scene size.
        if (offscreenFramebuffer) return true;
        if (offscreenRefused) return false;
        glGenTextures(1, &offscreenColor);
        glBindTexture(GL_TEXTURE_2D, offscreenColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneSize.x, sceneSize.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Linear filtering lets the post pass sample between scene pixels when it scales. It also
        // replaces the default minification filter, which expects mipmaps this texture does not
        // have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &offscreenDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, offscreenDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneSize.x, sceneSize.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &offscreenFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, offscreenFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offscreenColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offscreenDepth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warning("Drawing the scene to a texture is not available; drawing straight to the "
                         "window, without smoothing or scaling");
            glDeleteFramebuffers(1, &offscreenFramebuffer);
            glDeleteTextures(1, &offscreenColor);
            glDeleteRenderbuffers(1, &offscreenDepth);
            // Zeroing the names keeps a later FreeOffscreenTarget from deleting them again.
            offscreenFramebuffer = offscreenColor = offscreenDepth = 0;
            offscreenRefused = true;
            return false;
        }
        return true;
    }

    void FreeSceneTargets() {
        FreeMsaaTarget();
        FreeOffscreenTarget();
    }

    void FreeMsaaTarget() {
        // The three names are made and cleared together, so testing one covers all of them and a
        // second call does nothing.
        if (msaaFramebuffer) {
            glDeleteFramebuffers(1, &msaaFramebuffer);
            const GLuint buffers[] = {msaaColor, msaaDepth};
            glDeleteRenderbuffers(2, buffers);
            msaaFramebuffer = msaaColor = msaaDepth = 0;
        }
    }

    void FreeOffscreenTarget() {
        if (offscreenFramebuffer) {
            glDeleteFramebuffers(1, &offscreenFramebuffer);
            glDeleteTextures(1, &offscreenColor);
            glDeleteRenderbuffers(1, &offscreenDepth);
            offscreenFramebuffer = offscreenColor = offscreenDepth = 0;
        }
    }

    // ---------------------------------------------------------------------------------------
    // Shadows: two maps. The kept map holds the casters that have stood still; the working map,
    // which the lit pass reads, is the kept map plus this frame's moving casters. Only the
    // places the moving casters covered last frame are copied back from the kept map, so a
    // frame draws the few moving casters rather than the whole level.

    bool MakeDepthTarget(DepthTarget& target, int size) {
        // Names are stored in target as soon as they are made, so on failure the caller can free
        // whatever exists.
        glGenTextures(1, &target.texture);
        glBindTexture(GL_TEXTURE_2D, target.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        // Together with the compare mode below, linear filtering blends the results of
        // neighbouring depth comparisons rather than the depths, which softens shadow edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        // Samples beyond the map read the farthest depth, and the less-or-equal comparison then
        // reports them as lit, so no shadow smears outward from the map's edge.
        const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
        // There is no colour attachment, so drawing and reading of colour are switched off for
        // this framebuffer.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    bool PrepareShadowTargets() {
        // Old maps go first, so two sizes are not held in memory at once.
        FreeShadowTargets();
        const int size = quality.shadowMapSize;
        if (!MakeDepthTarget(shadowKept, size) || !MakeDepthTarget(shadowWork, size)) {
            Log::Error("Shadow map framebuffer is incomplete");
            FreeShadowTargets();
            return false;
        }
        shadowSize = size;
        // New textures have undefined contents, and the region's texel size depends on the map
        // size. Both flags are dropped so that the next shadow pass fits the region and draws all
        // still casters anew.
        shadowRegionValid = false;
        keptValid = false;
        return true;
    }

    void FreeShadowTargets() {
        for (DepthTarget* t : {&shadowKept, &shadowWork}) {
            if (t->texture) glDeleteTextures(1, &t->texture);
            if (t->framebuffer) glDeleteFramebuffers(1, &t->framebuffer);
            *t = {};
        }
        // A size of 0 makes RenderShadowMap return early, so the deleted maps are not drawn into.
        shadowSize = 0;
        shadowRegionValid = false;
    }

    // Fits the map around the part of the view that receives shadows: the camera frustum cut at
    // shadowDistance, wrapped in a sphere so turning the camera does not resize it. The map stays
    // put, a margin wider than the sphere, until the sphere leaves it.
    bool PlaceShadowRegion(const RenderFrame& frame, const glm::vec3& direction) {
        const RenderCamera& camera = frame.camera;
        const glm::mat4 inverseViewProj = glm::inverse(camera.projection * camera.view);
        const float range = camera.farPlane - camera.nearPlane;
        // How far along each near-to-far edge the shadow distance falls. With planes at 0.1 and
        // 100 and a distance of 40, this is 39.9 / 99.9, about 0.4. A range of zero or less keeps
        // the full edges.
        const float cut = range > 0.0f
                              ? glm::clamp((frame.shadowDistance - camera.nearPlane) / range, 0.0f, 1.0f)
                              : 1.0f;
        glm::vec3 corners[8];
        glm::vec3 centre(0.0f);
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 xy((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
            // Clip-space depth runs from -1 to 1, so these are the frustum's corners carried back
            // to the world; the division by w undoes the perspective.
            glm::vec4 nearCorner = inverseViewProj * glm::vec4(xy, -1.0f, 1.0f);
            glm::vec4 farCorner = inverseViewProj * glm::vec4(xy, 1.0f, 1.0f);
            glm::vec3 n = glm::vec3(nearCorner) / nearCorner.w;
            glm::vec3 f = glm::vec3(farCorner) / farCorner.w;
            corners[i] = n;
            corners[i + 4] = n + (f - n) * cut;
        }
        for (const glm::vec3& c : corners) centre += c * 0.125f;
        float radius = 1.0f;
        for (const glm::vec3& c : corners) radius = std::max(radius, glm::distance(c, centre));
        // A camera matrix without an inverse gives infinities or NaN. std::max drops a NaN passed
        // as its second argument, so the radius alone would not reveal it and the centre is tested
        // as well.
        if (!std::isfinite(radius) || !std::isfinite(centre.x + centre.y + centre.z)) return false;

        // lookAt needs an up vector that is not parallel to the view, so a light shining almost
        // straight up or down uses z instead.
        const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        // The light view's rotation only depends on the light, so snapping the world origin to
        // whole texels keeps shadow edges still while the region moves.
        const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), direction, up);
        const glm::vec3 centreLight = glm::vec3(lightView * glm::vec4(centre, 1.0f));
        const glm::vec3 offset = glm::abs(centreLight - shadowCentre);
        // The map stays only if the light is exactly as before, the sphere still lies inside on
        // all three light axes, and the map is not much too large. With a kept radius of 12.25, a
        // sphere of radius 10.1 may drift 2.15 along an axis, and one smaller than about 8.2
        // forces a new fit that regains sharpness.
        const bool fits = shadowRegionValid && direction == shadowDirection &&
                          std::max({offset.x, offset.y, offset.z}) + radius <= shadowRadius &&
                          radius * kShadowMargin >= shadowRadius * 0.8f;
        if (fits) return true;

        shadowDirection = direction;
        // Rounded up to a quarter unit, so tiny changes in the sphere do not alter the texel size:
        // 10.1 * 1.2 * 4 is 48.48, which rounds up to 49 and gives 12.25.
        shadowRadius = std::ceil(radius * kShadowMargin * 4.0f) / 4.0f;
        const float texel = 2.0f * shadowRadius / static_cast<float>(shadowSize);
        shadowCentre = centreLight;
        // Rounds the centre down to a multiple of the texel size across the map. Depth needs no
        // rounding, as it does not affect where the texels fall.
        shadowCentre.x = std::floor(centreLight.x / texel) * texel;
        shadowCentre.y = std::floor(centreLight.y / texel) * texel;
        // The light looks along growing z, so its side is the smaller one; the near plane is
        // pulled back there to take in casters that stand outside the region.
        const glm::mat4 projection = glm::orthoLH_NO(
            shadowCentre.x - shadowRadius, shadowCentre.x + shadowRadius, shadowCentre.y - shadowRadius,
            shadowCentre.y + shadowRadius, shadowCentre.z - shadowRadius - kShadowBackExtent,
            shadowCentre.z + shadowRadius);
        shadowViewProj = projection * lightView;
        shadowTexelSize = texel;
        shadowRegionValid = true;
        keptValid = false;  // the kept casters must be drawn again where the map now lies
        return true;
    }

    // The texels a caster covers in the map, a little wider; empty when it misses the map.
    TexelRect CasterRect(const Aabb& box) const {
        // Starts inside out, so the first corner sets both limits.
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner = box.centre + box.extent * glm::vec3((i & 1) ? 1.0f : -1.0f,
                                                                        (i & 2) ? 1.0f : -1.0f,
                                                                        (i & 4) ? 1.0f : -1.0f);
            // The projection is orthographic, so w stays 1 and x and y can be used without
            // dividing.
            const glm::vec4 p = shadowViewProj * glm::vec4(corner, 1.0f);
            lo = glm::min(lo, glm::vec2(p));
            hi = glm::max(hi, glm::vec2(p));
        }
        if (hi.x < -1.0f || hi.y < -1.0f || lo.x > 1.0f || lo.y > 1.0f) return {};
        const float s = static_cast<float>(shadowSize);
        TexelRect r;
        // Maps -1..1 to texels, rounds outward and adds two texels on each side. In a map of 2048,
        // an x range of -0.5 to 0 covers 512 to 1024 and becomes 510 to 1026. Clamping keeps the
        // rectangle usable for scissoring and copying.
        r.x0 = std::clamp(static_cast<int>(std::floor((lo.x * 0.5f + 0.5f) * s)) - 2, 0, shadowSize);
        r.y0 = std::clamp(static_cast<int>(std::floor((lo.y * 0.5f + 0.5f) * s)) - 2, 0, shadowSize);
        r.x1 = std::clamp(static_cast<int>(std::ceil((hi.x * 0.5f + 0.5f) * s)) + 2, 0, shadowSize);
        r.y1 = std::clamp(static_cast<int>(std::ceil((hi.y * 0.5f + 0.5f) * s)) + 2, 0, shadowSize);
        return r;
    }

    // Hashing, culling and drawing all choose the mesh through this function. Were one of them to
    // use item.mesh directly, the hash could describe a different shape from the one in the map.
    static MeshHandle ShadowShape(const DrawItem& item) { return item.shadowMesh ? item.shadowMesh : item.mesh; }

    // Takes the model matrix from a uniform instead of the instance buffer, because the frame's
    // instances have not been gathered when shadows are drawn. BeginShadowDraw must have made the
    // depth program current.
    void DrawCaster(const DrawItem& item, const GlMesh& mesh) {
        glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(item.model));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.shadowDrawCalls;
        stats.shadowTriangles += mesh.indexCount / 3;
    }

    // Sets only the target, program and matrix; depth and culling state comes from
    // RenderShadowMap.
    void BeginShadowDraw(const DepthTarget& target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, shadowSize, shadowSize);
        glUseProgram(depth);
        glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, glm::value_ptr(shadowViewProj));
    }

    // Leaves both outputs untouched when no map can be placed, which the caller reads as no
    // shadows. Otherwise they receive the world-to-map matrix and the width of a texel in world
    // units, and the working map holds this frame's casters.
    void RenderShadowMap(const RenderFrame& frame, const DirectionalLight& light,
                         glm::mat4& shadowMatrix, float& shadowTexel) {
        // A direction too short to normalise falls back to straight down. PrepareLighting applies
        // the same rule, so light and shadow agree.
        glm::vec3 direction = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction)
                                                                   : glm::vec3(0.0f, -1.0f, 0.0f);
        if (!shadowSize || !PlaceShadowRegion(frame, direction)) return;
        shadowMatrix = shadowViewProj;
        shadowTexel = shadowTexelSize;

        // Sort the casters that reach the map into kept and moving ones.
        const Frustum lightVolume(shadowViewProj);
        // A still caster is known by what it draws and where; the kept map holds a set of them.
        // One that left the set (moved, changed or gone) has its part of the kept map drawn
        // again at once; still casters not yet in it are drawn with the moving ones until enough
        // have gathered, or they have waited long enough, to be worth drawing the kept map again.
        stillCasters.clear();
        moving.clear();
        for (uint32_t i = 0; i < frame.opaque.size(); ++i) {
            const DrawItem& item = frame.opaque[i];
            if (!item.castsShadows) continue;
            const MeshHandle caster = ShadowShape(item);
            auto it = meshes.find(caster.id);
            // Missing and empty meshes are dropped here, which is why the later lookups in this
            // method can use the result of find without testing it.
            if (it == meshes.end() || it->second.indexCount == 0) continue;
            // Tests against the light's box rather than the camera's view, as a caster out of
            // sight can still throw its shadow into view.
            if (!lightVolume.Sees(WorldBounds(it->second, item.model))) continue;
            if (!item.stationary) {
                moving.push_back(i);
                continue;
            }
            // Covers just what the depth pass uses: mesh, its version and the matrix. A change of
            // colour or texture leaves the kept shadow valid.
            uint64_t hash = Mix(1469598103934665603ull, &caster.id, sizeof(caster.id));
            hash = Mix(hash, &it->second.version, sizeof(it->second.version));
            hash = Mix(hash, glm::value_ptr(item.model), sizeof(glm::mat4));
            stillCasters.emplace_back(hash, i);
        }
        // Sorted by hash to match the order of kept, so that one joint walk can compare the two
        // lists.
        std::sort(stillCasters.begin(), stillCasters.end());

        // Walk both sorted lists: what the kept map holds that is still there, what it lost and
        // what it lacks.
        lostRects.clear();
        keptNow.clear();
        size_t waiting = 0;
        {
            size_t k = 0;
            // A kept hash smaller than the current one has no partner left and is lost; an equal
            // one is still there; otherwise the caster is new. Each match uses up one kept entry,
            // so two identical casters are matched one for one. With kept 3, 5, 8 and current 5,
            // 6, 8, caster 3 is lost and 6 is waiting.
            for (const auto& [hash, index] : stillCasters) {
                while (k < kept.size() && kept[k].hash < hash) lostRects.push_back(kept[k++].rect);
                if (k < kept.size() && kept[k].hash == hash) {
                    // The rectangle still holds because the hash covers mesh and matrix and the
                    // map has not moved, but the item's place in the frame's list can differ from
                    // last time and is refreshed.
                    keptNow.push_back({hash, kept[k++].rect, index});
                } else {
                    ++waiting;
                    // A waiting caster is drawn into the working map like a moving one, so its
                    // shadow shows from the first frame.
                    moving.push_back(index);
                }
            }
            while (k < kept.size()) lostRects.push_back(kept[k++].rect);
        }
        waitingFrames = waiting ? waitingFrames + 1 : 0;
        // After merging, no two rectangles overlap, so the areas summed below do not count a texel
        // twice.
        MergeRects(lostRects);
        int lostArea = 0;
        for (const TexelRect& r : lostRects) lostArea += (r.x1 - r.x0) * (r.y1 - r.y0);
        // Repairing more than a quarter of the map is taken to be worth a full redraw: for 2048
        // texels a side, that is more than 1048576 texels.
        const bool redrawAll = !keptValid || waiting > kMaxWaitingCasters || waitingFrames > kMaxWaitingFrames ||
                               lostArea > shadowSize * shadowSize / 4;

        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        // Back faces into the map: lit faces then never shadow themselves.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);

        if (redrawAll) {
            BeginShadowDraw(shadowKept);
            glClear(GL_DEPTH_BUFFER_BIT);
            kept.clear();
            for (const auto& [hash, index] : stillCasters) {
                const DrawItem& item = frame.opaque[index];
                const GlMesh& mesh = meshes.find(ShadowShape(item).id)->second;
                DrawCaster(item, mesh);
                kept.push_back({hash, CasterRect(WorldBounds(mesh, item.model)), index});
            }
            keptValid = true;
            waitingFrames = 0;
            // The waiting casters have just been drawn into the kept map and arrive with the copy
            // below; leaving them in the list would draw them twice.
            moving.erase(std::remove_if(moving.begin(), moving.end(),
                                        [&](uint32_t i) { return frame.opaque[i].stationary; }),
                         moving.end());
            // The full copy also wipes last frame's moving casters, so their rectangles need no
            // separate restoring.
            CopyKept(TexelRect{0, 0, shadowSize, shadowSize});
            restore.clear();
        } else {
            if (!lostRects.empty()) {
                // Clear what the lost casters covered and draw the kept casters there again.
                BeginShadowDraw(shadowKept);
                glEnable(GL_SCISSOR_TEST);
                for (const TexelRect& r : lostRects) {
                    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
                    glClear(GL_DEPTH_BUFFER_BIT);
                    // Clearing removed the depths of neighbours that shared these texels, so each
                    // kept caster touching the rectangle is drawn again. The scissor confines the
                    // drawing to what was cleared.
                    for (const KeptCaster& c : keptNow)
                        if (Overlap(c.rect, r))
                            DrawCaster(frame.opaque[c.index], meshes.find(ShadowShape(frame.opaque[c.index]).id)->second);
                }
                // Framebuffer copies are clipped by the scissor as well, so it must be off before
                // CopyKept runs.
                glDisable(GL_SCISSOR_TEST);
                // Needed only when something was lost; otherwise both lists hold the same hashes
                // and rectangles, and the old indices in kept are not read.
                kept.swap(keptNow);
                // The repaired places must also reach the working map, where the lost casters'
                // depths are still present.
                restore.insert(restore.end(), lostRects.begin(), lostRects.end());
            }
            // Merged again because the repaired places may overlap those of last frame's moving
            // casters, and copying shared texels once is enough.
            MergeRects(restore);
            for (const TexelRect& r : restore) CopyKept(r);
        }

        // From here the list is rebuilt for the next frame. Each caster drawn only into the
        // working map adds its rectangle, so that its depths can be wiped then.
        restore.clear();
        if (!moving.empty()) {
            BeginShadowDraw(shadowWork);
            for (uint32_t i : moving) {
                const DrawItem& item = frame.opaque[i];
                const GlMesh& mesh = meshes.find(ShadowShape(item).id)->second;
                const TexelRect r = CasterRect(WorldBounds(mesh, item.model));
                if (r.Empty()) continue;
                DrawCaster(item, mesh);
                restore.push_back(r);
            }
        }
        glCullFace(GL_BACK);
    }

    // Half-open rectangles that merely touch share no texel and do not overlap here, whereas
    // MergeRects joins them.
    static bool Overlap(const TexelRect& a, const TexelRect& b) {
        return !(a.Empty() || b.Empty() || a.x0 >= b.x1 || b.x0 >= a.x1 || a.y0 >= b.y1 || b.y0 >= a.y1);
    }

    // Joins overlapping rectangles (a character's parts are one), then, past kMaxRestoreRects,
    // everything into one.
    static void MergeRects(std::vector<TexelRect>& rects) {
        // Starts over after each join, because the grown rectangle may now reach one that was
        // passed before. Each join removes an entry, so the loop ends.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size() && !merged; ++i) {
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const TexelRect& a = rects[i];
                    const TexelRect& b = rects[j];
                    // Strict comparisons let rectangles that only touch be joined: [0, 10) and
                    // [10, 20) in x, with equal y, become [0, 20).
                    if (a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1) continue;
                    rects[i] = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
        // This also returns for an empty list, so front() below has an element to read.
        if (rects.size() <= kMaxRestoreRects) return;
        TexelRect all = rects.front();
        for (const TexelRect& r : rects)
            all = {std::min(all.x0, r.x0), std::min(all.y0, r.y0), std::max(all.x1, r.x1), std::max(all.y1, r.y1)};
        rects.assign(1, all);
    }

    // Copies kept depths over the working map's rectangle.
    void CopyKept(const TexelRect& r) {
        if (r.Empty()) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowKept.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowWork.framebuffer);
        // Depth can be copied only with nearest filtering and between matching formats, which
        // holds because both maps come from MakeDepthTarget.
        glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // ---------------------------------------------------------------------------------------
    // The lit passes

    // What every lit program reads this frame, and the variant it needs.
    struct Lighting {
        glm::mat4 viewProj{1.0f};
        glm::vec3 cameraPos{0.0f}, ambient{0.0f};
        glm::vec3 dirDirection[kMaxDirectional], dirColor[kMaxDirectional];
        glm::vec4 pointPosRange[kMaxPoint];
        glm::vec3 pointColor[kMaxPoint];
        glm::mat4 shadowMatrix{1.0f};
        glm::vec3 toLight{0.0f, 1.0f, 0.0f};
        float shadowTexel = 0, shadowMapTexel = 0, shadowStrength = 0, shadowDistance = 0;
        glm::vec3 fogColor{0.0f};
        glm::vec2 fog{0.0f};
        gl_shaders::LitVariant variant;
    };

    // Gathers the frame's lighting once on the CPU; UseLit then hands the same values to each
    // program that the frame needs. The counts and switches found here also choose the program
    // variant.
    void PrepareLighting(const RenderFrame& frame, const glm::mat4& viewProj,
                         const DirectionalLight* caster, const glm::mat4& shadowMatrix,
                         float shadowTexel) {
        Lighting& l = lighting;
        l.variant = {};
        l.viewProj = viewProj;
        l.cameraPos = frame.camera.position;
        l.ambient = ToLinear(frame.ambientColor);
        int dirCount = 0;
        for (const DirectionalLight& light : frame.directionalLights) {
            // Lights beyond the limit are ignored in list order, so the frame's list decides which
            // ones count.
            if (dirCount == kMaxDirectional) break;
            l.dirDirection[dirCount] = glm::length(light.direction) > 1e-6f
                                           ? glm::normalize(light.direction)
                                           : glm::vec3(0.0f, -1.0f, 0.0f);
            // A shadow light is named only when a map was really drawn. The position stored is the
            // one in the packed array, which is what the shader indexes.
            if (&light == caster && shadowTexel > 0.0f) {
                l.variant.shadowLight = dirCount;
                l.toLight = -l.dirDirection[dirCount];
            }
            l.dirColor[dirCount] = ToLinear(light.color) * std::max(light.intensity, 0.0f);
            ++dirCount;
        }
        l.variant.directional = dirCount;
        int pointCount = 0;
        for (const PointLight& light : frame.pointLights) {
            if (pointCount == kMaxPoint) break;
            // Written as a negation so that a NaN range is skipped too. Skipped lights take no
            // slot, so later ones can still fit.
            if (!(light.range > 0.0f)) continue;
            l.pointPosRange[pointCount] = glm::vec4(light.position, light.range);
            l.pointColor[pointCount] = ToLinear(light.color) * std::max(light.intensity, 0.0f);
            ++pointCount;
        }
        l.variant.point = pointCount;
        l.shadowMatrix = shadowMatrix;
        l.shadowTexel = shadowTexel;
        l.shadowMapTexel = shadowSize ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
        l.shadowStrength = glm::clamp(frame.shadowStrength, 0.0f, 1.0f);
        l.shadowDistance = std::max(frame.shadowDistance, 0.01f);
        // Fog fades to the clear colour, so distant objects merge with the empty background.
        l.fogColor = ToLinear(glm::vec3(frame.clearColor));
        l.fog = {frame.fogStart, frame.fogEnd};
        // An end at or before the start switches fog off by picking a variant without it.
        l.variant.fog = frame.fogEnd > frame.fogStart;
    }

    struct LitProgram {
        GLuint program = 0;
        LitUniforms loc{};
        uint64_t frame = 0;  // the last frame its lighting was set for
    };

    // Builds the variant on first use; null (logged once) when it does not build.
    LitProgram* LitProgramFor(const gl_shaders::LitVariant& variant) {
        // The entry goes in before the build. If the build fails its program stays 0, and later
        // calls return null at once without compiling again. The map does not move its elements
        // when it grows, so the returned pointers, currentLit among them, stay valid.
        auto [it, added] = litPrograms.emplace(variant.Key(), LitProgram{});
        LitProgram& p = it->second;
        if (!added) return p.program ? &p : nullptr;
        const std::string preamble = variant.Preamble();
        const std::string vertex = preamble + gl_shaders::Lit.vertex;
        const std::string fragment = preamble + gl_shaders::Lit.fragment;
        p.program = LinkProgram(gl_shaders::Lit.name, vertex.c_str(), fragment.c_str());
        if (!p.program) return nullptr;
        auto loc = [&](const char* name) { return glGetUniformLocation(p.program, name); };
        // The order must match the members of LitUniforms. A uniform that a variant does not use
        // gets location -1, which the glUniform calls ignore, so UseLit need not know the variants
        // apart.
        p.loc = {loc("uViewProj"), loc("uAmbient"), loc("uCameraPos"), loc("uDirDirection"),
                 loc("uDirColor"), loc("uPointPosRange"), loc("uPointColor"), loc("uShadowMatrix"),
                 loc("uShadowToLight"), loc("uShadowTexel"), loc("uShadowMapTexel"),
                 loc("uShadowStrength"), loc("uShadowDistance"), loc("uFogColor"), loc("uFog")};
        glUseProgram(p.program);
        glUniform1i(loc("uTexture"), 0);
        glUniform1i(loc("uShadowMap"), 1);
        // This unbinds whichever program was current in the middle of a pass. UseLit makes up for
        // it, because a newly built program differs from currentLit and is therefore bound.
        glUseProgram(0);
        return &p;
    }

    // Makes the frame's variant (textured or not) current, with this frame's lighting.
    bool UseLit(bool textured) {
        gl_shaders::LitVariant variant = lighting.variant;
        variant.textured = textured;
        LitProgram* p = LitProgramFor(variant);
        if (!p) return false;
        if (p != currentLit) {
            glUseProgram(p->program);
            currentLit = p;
        }
        // Uniform values belong to the program object and outlast a switch to another program, so
        // one upload per program and frame is enough.
        if (p->frame == litFrame) return true;
        p->frame = litFrame;
        const Lighting& l = lighting;
        const LitUniforms& u = p->loc;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(l.viewProj));
        glUniform3fv(u.cameraPos, 1, glm::value_ptr(l.cameraPos));
        glUniform3fv(u.ambient, 1, glm::value_ptr(l.ambient));
        if (l.variant.directional) {
            glUniform3fv(u.dirDirection, l.variant.directional, glm::value_ptr(l.dirDirection[0]));
            glUniform3fv(u.dirColor, l.variant.directional, glm::value_ptr(l.dirColor[0]));
        }
        if (l.variant.point) {
            glUniform4fv(u.pointPosRange, l.variant.point, glm::value_ptr(l.pointPosRange[0]));
            glUniform3fv(u.pointColor, l.variant.point, glm::value_ptr(l.pointColor[0]));
        }
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(l.shadowMatrix));
        glUniform3fv(u.shadowToLight, 1, glm::value_ptr(l.toLight));
        glUniform1f(u.shadowTexel, l.shadowTexel);
        glUniform1f(u.shadowMapTexel, l.shadowMapTexel);
        glUniform1f(u.shadowStrength, l.shadowStrength);
        glUniform1f(u.shadowDistance, l.shadowDistance);
        glUniform3fv(u.fogColor, 1, glm::value_ptr(l.fogColor));
        glUniform2fv(u.fog, 1, glm::value_ptr(l.fog));
        return true;
    }

    // The items the camera sees, with their view depths, into `order`.
    void Collect(const std::vector<DrawItem>& items, const RenderCamera& camera, const Frustum& view) {
        order.clear();
        for (uint32_t i = 0; i < items.size(); ++i) {
            const DrawItem& item = items[i];
            auto it = meshes.find(item.mesh.id);
            if (it == meshes.end()) {
                // Reported here and not in the shadow pass, so an item with a missing mesh is not
                // noted twice in a frame.
                SkipMissingMesh(item.mesh);
                continue;
            }
            if (it->second.indexCount == 0) continue;
            const Aabb box = WorldBounds(it->second, item.model);
            if (!view.Sees(box)) {
                ++stats.culledDraws;
                continue;
            }
            // Depth is taken at the middle of the box rather than at the model's origin, which may
            // lie far from its geometry. It grows away from the camera, as the two sorts in Render
            // expect.
            const float viewDepth = (camera.view * glm::vec4(box.centre, 1.0f)).z;
            order.emplace_back(viewDepth, i);
        }
    }

    // Appends draw groups for the items in `order`: with `merge`, one group per mesh and
    // texture, in the order of each group's first item; otherwise one group per item.
    void AddGroups(const std::vector<DrawItem>& items, bool merge) {
        // Works in two passes so that each group's instances lie side by side: the first assigns
        // and counts, the second places. Items falling into groups A, B, A give counts 2 and 1, so
        // A starts at 0 and B at 2, and the three instances land in slots 0, 2 and 1.
        const size_t firstGroup = groups.size();
        itemGroup.clear();
        groupIndex.clear();
        for (const auto& [depth, index] : order) {
            const DrawItem& item = items[index];
            const GLuint texture = TextureFor(item.texture, 0);
            uint32_t g = static_cast<uint32_t>(groups.size());
            if (merge) {
                // The mesh id fills the upper half and the texture name the lower, so both must
                // match for items to share a draw. Two handles that resolve to texture 0 count as
                // the same.
                const uint64_t key = uint64_t(item.mesh.id) << 32 | texture;
                auto [it, added] = groupIndex.emplace(key, g);
                if (!added) g = it->second;
            }
            // g equals the size only when this item opens a new group. Without merging that holds
            // for each item, which keeps the far-to-near order intact.
            if (g == groups.size()) groups.push_back({item.mesh.id, texture, 0, 0});
            ++groups[g].count;
            itemGroup.push_back(g);
        }
        uint32_t next = static_cast<uint32_t>(instances.size());
        for (size_t g = firstGroup; g < groups.size(); ++g) {
            groups[g].first = next;
            next += groups[g].count;
            // Reset so that the second pass can use it as the next free slot; it has its full
            // value again when that pass ends.
            groups[g].count = 0;
        }
        instances.resize(next);
        for (size_t k = 0; k < order.size(); ++k) {
            const DrawItem& item = items[order[k].second];
            DrawGroupRange& group = groups[itemGroup[k]];
            Instance& out = instances[group.first + group.count++];
            out.model = item.model;
            // Keeps normals at right angles to their surfaces under uneven scaling, where the
            // plain model matrix would tilt them.
            out.normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
            out.color = glm::vec4(ToLinear(glm::vec3(item.baseColor)), item.baseColor.w);
            out.emission = ToLinear(item.emission);
        }
    }

    void UploadInstances() {
        if (instances.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // A fresh store each frame, so the driver never waits for last frame's draws.
        instanceCapacity = std::max(instanceCapacity, instances.size());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                        instances.data());
    }

    // Points the bound mesh's per-instance attributes at the frame's instances from `first` on.
    void PointInstances(size_t first) {
        // Attribute pointers capture the array buffer bound at this moment and are stored in the
        // bound vertex array, so both must be right when the pointers are set. The buffer stays
        // bound afterwards.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = first * sizeof(Instance);
        // With a buffer bound, OpenGL takes the pointer argument as a byte offset. Moving the
        // offset stands for a base instance, a draw parameter that OpenGL 3.3 does not have.
        auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kFirstInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  at(offsetof(Instance, model) + c * sizeof(glm::vec4)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(kFirstInstanceAttribute + 4 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  at(offsetof(Instance, normalMatrix) + c * sizeof(glm::vec3)));
        glVertexAttribPointer(kFirstInstanceAttribute + 7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, color)));
        glVertexAttribPointer(kFirstInstanceAttribute + 8, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, emission)));
    }

    void DrawGroup(const DrawGroupRange& group) {
        const GlMesh& mesh = meshes.find(group.mesh)->second;
        // When the variant did not build, the group is left out and the rest of the frame goes on.
        if (!UseLit(group.texture != 0)) return;
        if (group.texture && group.texture != boundTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, group.texture);
            boundTexture = group.texture;
        }
        glBindVertexArray(mesh.vao);
        PointInstances(group.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(group.count));
        ++stats.drawCalls;
        stats.triangles += static_cast<int64_t>(mesh.indexCount / 3) * group.count;
    }

    void RenderParticles(const RenderFrame& frame, const glm::mat4& viewProj) {
        // Runs with blending on and depth writes off, as left by the transparent pass; the depth
        // test stays on, so solid objects hide sprites.
        if (frame.particleBatches.empty() || frame.particles.empty()) return;
        const size_t count = frame.particles.size();
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        if (count > particleCapacity) {
            // At least doubles, so a slowly growing effect does not reallocate each frame: with
            // room for 100, a frame of 101 sprites makes room for 200.
            particleCapacity = std::max(count, particleCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity * sizeof(ParticleSprite)),
                         nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(ParticleSprite)),
                        frame.particles.data());
        glUseProgram(particle);
        const glm::mat4& view = frame.camera.view;
        // The rows of the view's rotation are the camera's axes in world space. The shader gets
        // them to spread each sprite's corners so that it faces the camera.
        const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
        const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
        glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(particleRight, 1, glm::value_ptr(right));
        glUniform3fv(particleUp, 1, glm::value_ptr(up));
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        boundTexture = ~0u;
        for (const ParticleBatch& batch : frame.particleBatches) {
            if (batch.first >= count) continue;
            // A batch reaching past the sprites is cut short: with 100 sprites, a batch of 20
            // starting at 90 draws 10. The check above keeps the subtraction from wrapping around.
            const uint32_t n = std::min<uint32_t>(batch.count, static_cast<uint32_t>(count) - batch.first);
            if (n == 0) continue;
            // Additive sprites brighten the colour and leave the alpha already in the target as it
            // is.
            if (batch.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture, dotTexture));
            // Instance attributes start at the batch's first sprite.
            const size_t offset = static_cast<size_t>(batch.first) * sizeof(ParticleSprite);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                                  reinterpret_cast<void*>(offset + offsetof(ParticleSprite, position)));
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleSprite),
                                  reinterpret_cast<void*>(offset + offsetof(ParticleSprite, color)));
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(n));
            ++stats.drawCalls;
            stats.particles += static_cast<int>(n);
            stats.triangles += 2 * n;
        }
        // Undoes the additive setting a last batch may have left behind.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void RenderUi(const RenderFrame& frame) {
        boundTexture = ~0u;
        const size_t count = frame.ui.vertices.size();
        if (count == 0 || frame.ui.batches.empty()) return;
        // The scene may have been drawn at another size, so the viewport returns to the full
        // window here.
        glViewport(0, 0, viewport.x, viewport.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        if (count > uiCapacity) {
            uiCapacity = std::max(count, uiCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity * sizeof(UiVertex)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(UiVertex)),
                        frame.ui.vertices.data());
        glUseProgram(ui);
        glUniform2f(uiScreen, static_cast<float>(viewport.x), static_cast<float>(viewport.y));
        glActiveTexture(GL_TEXTURE0);
        for (const UiBatch& batch : frame.ui.batches) {
            if (batch.firstVertex >= count) continue;
            // Cut to the vertices that exist and then down to whole triangles, so 10 vertices draw
            // 9.
            const uint32_t n = std::min<uint32_t>(batch.vertexCount,
                                                  static_cast<uint32_t>(count) - batch.firstVertex) /
                               3 * 3;
            if (n == 0) continue;
            glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture, whiteTexture));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(n));
            ++stats.drawCalls;
            stats.triangles += n / 3;
        }
    }

    GLuint depth = 0, particle = 0, ui = 0, post = 0;
    // Keyed by the variant and kept until the backend is destroyed, failed builds included.
    std::unordered_map<uint32_t, LitProgram> litPrograms;
    LitProgram* currentLit = nullptr;
    uint64_t litFrame = 0;
    Lighting lighting;
    GLint depthModel = -1, depthLightViewProj = -1;
    GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
    GLint uiScreen = -1, postTexel = -1, postSmooth = -1, postScaled = -1;
    GLuint whiteTexture = 0, dotTexture = 0;
    GLuint particleVao = 0, particleCornerVbo = 0, particleVbo = 0, uiVao = 0, uiVbo = 0, postVao = 0;
    size_t particleCapacity = 0, uiCapacity = 0;
    GLuint boundTexture = ~0u;  // the lit pass's texture unit 0, to skip rebinding

    int maxMsaaSamples = 0;
    // Latched by the first failed attempt and not reset, not even when the size or quality
    // changes.
    bool msaaRefused = false, offscreenRefused = false;
    GLuint msaaFramebuffer = 0, msaaColor = 0, msaaDepth = 0;
    GLuint offscreenFramebuffer = 0, offscreenColor = 0, offscreenDepth = 0;
    // The size the existing scene targets were made for, compared with sceneSize each frame to
    // notice a resize.
    glm::ivec2 targetSize{0};
    glm::ivec2 sceneSize{0};

    DepthTarget shadowKept, shadowWork;
    // The size the maps really have, which can differ from the requested quality until Render
    // catches up; 0 means there are no maps.
    int shadowSize = 0;
    bool shadowRegionValid = false;
    glm::vec3 shadowDirection{0.0f};
    // In the light's rotated space, not in world space, so it has meaning only together with
    // shadowDirection.
    glm::vec3 shadowCentre{0.0f};
    float shadowRadius = 0.0f;
    // World units per texel at the current fit.
    float shadowTexelSize = 0.0f;
    glm::mat4 shadowViewProj{1.0f};
    // A still caster the kept map holds: what it draws and where, the texels it covers and its
    // place in this frame's opaque list.
    struct KeptCaster {
        uint64_t hash;
        TexelRect rect;
        uint32_t index;
    };
    bool keptValid = false;
    std::vector<KeptCaster> kept, keptNow;  // sorted by hash
    std::vector<TexelRect> lostRects;
    // Hash and index into the frame's opaque list; the index breaks ties between equal hashes when
    // sorting.
    std::vector<std::pair<uint64_t, uint32_t>> stillCasters;
    // Indices into the opaque list of what goes only into the working map: items that are not
    // stationary, and still ones waiting for the kept map.
    std::vector<uint32_t> moving;
    uint32_t waitingFrames = 0;
    std::vector<TexelRect> restore;  // where last frame's moving casters drew

    std::unordered_map<uint32_t, GlMesh> meshes;
    std::unordered_map<uint32_t, GLuint> textures;
    // View depth and item index; used first for the opaque items and then again for the
    // transparent ones.
    std::vector<std::pair<float, uint32_t>> order;
    std::vector<Instance> instances;
    std::vector<DrawGroupRange> groups;
    // Runs parallel to order and remembers each item's group between the two passes of AddGroups.
    std::vector<uint32_t> itemGroup;
    std::unordered_map<uint64_t, uint32_t> groupIndex;
    std::vector<Vertex> uploadScratch;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    // Starts at 1 so that the id 0 is left to mean no object.
    uint32_t nextId = 1;
    glm::ivec2 viewport{0};
};

}  // namespace

// Needs a context current on the calling thread. Returns null, with the reason logged, when the
// version is too low or Init fails, so the caller must test the result.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(const RenderQuality& quality) {
    // epoxy reports versions as ten times the major number plus the minor, so 3.3 is 33. The test
    // comes before construction because the constructor already calls OpenGL.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        Log::Error("Renderer not started: no current OpenGL 3.3 context (found version " +
                   std::to_string(epoxy_gl_version()) + ")");
        return nullptr;
    }
    auto backend = std::make_unique<GlRenderBackend>(quality);
    if (!backend->Init()) return nullptr;
    return backend;
}

}  // namespace engine
