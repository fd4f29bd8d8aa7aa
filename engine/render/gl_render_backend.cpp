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

constexpr int kShadowMapSize = 2048;
constexpr int kMaxDirectional = gl_shaders::MaxDirectionalLights;
constexpr int kMaxPoint = gl_shaders::MaxPointLights;
// Casters this far behind the shadowed region (towards the light) still cast into it.
constexpr float kShadowBackExtent = 60.0f;

glm::vec3 ToLinear(glm::vec3 c) { return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f)); }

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

GLuint LinkProgram(const gl_shaders::ProgramSource& source) {
    std::string error;
    GLuint vs = CompileShader(GL_VERTEX_SHADER, source.vertex, error);
    GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, source.fragment, error) : 0;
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
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) Log::Error(std::string("Shader ") + source.name + " does not build: " + error);
    return program;
}

struct GlMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    GLsizei indexCount = 0;
    glm::vec3 centre{0.0f};
};

class GlRenderBackend final : public RenderBackend {
public:
    explicit GlRenderBackend(int samples) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        msaaSamples = std::clamp(samples, 0, static_cast<int>(maxSamples));
    }

    bool Init() {
        lit = LinkProgram(gl_shaders::Lit);
        depth = LinkProgram(gl_shaders::ShadowDepth);
        particle = LinkProgram(gl_shaders::Particle);
        ui = LinkProgram(gl_shaders::Ui);
        if (!lit || !depth || !particle || !ui) return false;

        auto loc = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
        litLoc = {loc(lit, "uModel"), loc(lit, "uNormalMatrix"), loc(lit, "uViewProj"),
                  loc(lit, "uBaseColor"), loc(lit, "uEmission"), loc(lit, "uAmbient"),
                  loc(lit, "uCameraPos"), loc(lit, "uDirCount"), loc(lit, "uDirDirection"),
                  loc(lit, "uDirColor"), loc(lit, "uPointCount"), loc(lit, "uPointPosRange"),
                  loc(lit, "uPointColor"), loc(lit, "uShadowLight"), loc(lit, "uShadowMatrix"),
                  loc(lit, "uShadowTexel"), loc(lit, "uShadowStrength"),
                  loc(lit, "uShadowDistance"), loc(lit, "uFogColor"), loc(lit, "uFog")};
        glUseProgram(lit);
        glUniform1i(loc(lit, "uTexture"), 0);
        glUniform1i(loc(lit, "uShadowMap"), 1);
        depthModel = loc(depth, "uModel");
        depthLightViewProj = loc(depth, "uLightViewProj");
        particleViewProj = loc(particle, "uViewProj");
        particleRight = loc(particle, "uCameraRight");
        particleUp = loc(particle, "uCameraUp");
        glUseProgram(particle);
        glUniform1i(loc(particle, "uTexture"), 0);
        uiScreen = loc(ui, "uScreen");
        glUseProgram(ui);
        glUniform1i(loc(ui, "uTexture"), 0);
        glUseProgram(0);

        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture = MakeGlTexture(1, 1, white, false);
        std::vector<uint8_t> dot(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                float r = glm::length(glm::vec2(x + 0.5f, y + 0.5f) / 32.0f - 1.0f);
                float a = glm::clamp(1.0f - r, 0.0f, 1.0f);
                dot[(y * 64 + x) * 4 + 3] = static_cast<uint8_t>(std::lround(255.0f * a * a * (3 - 2 * a)));
            }
        }
        dotTexture = MakeGlTexture(64, 64, dot.data(), true);

        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Error("Shadow map framebuffer is incomplete");
            return false;
        }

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
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        meshes.reserve(256);
        textures.reserve(64);
        sortKeys.reserve(256);
        if (GLenum error = glGetError(); error != GL_NO_ERROR) {
            Log::Error("OpenGL error " + std::to_string(error) + " while setting up the renderer");
            return false;
        }
        return true;
    }

    ~GlRenderBackend() override {
        for (auto& [id, mesh] : meshes) FreeMesh(mesh);
        for (auto& [id, texture] : textures) glDeleteTextures(1, &texture);
        const GLuint ownedTextures[] = {whiteTexture, dotTexture, shadowTexture};
        glDeleteTextures(3, ownedTextures);
        glDeleteFramebuffers(1, &shadowFramebuffer);
        FreeMsaaTarget();
        const GLuint buffers[] = {particleCornerVbo, particleVbo, uiVbo};
        glDeleteBuffers(3, buffers);
        const GLuint arrays[] = {particleVao, uiVao};
        glDeleteVertexArrays(2, arrays);
        for (GLuint program : {lit, depth, particle, ui}) glDeleteProgram(program);
    }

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
        Upload(mesh, data);
        glBindVertexArray(0);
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
        if (!ValidateMeshData(data, reason)) {
            Log::Error("UpdateMesh: mesh " + std::to_string(handle.id) + " kept: " + reason);
            return;
        }
        glBindVertexArray(it->second.vao);
        glBindBuffer(GL_ARRAY_BUFFER, it->second.vbo);
        Upload(it->second, data);
        glBindVertexArray(0);
    }

    void DestroyMesh(MeshHandle handle) override {
        auto it = meshes.find(handle.id);
        if (it == meshes.end()) return;
        FreeMesh(it->second);
        meshes.erase(it);
        stats.meshes = static_cast<int>(meshes.size());
    }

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

    void DestroyTexture(TextureHandle handle) override {
        auto it = textures.find(handle.id);
        if (it == textures.end()) return;
        glDeleteTextures(1, &it->second);
        textures.erase(it);
        stats.textures = static_cast<int>(textures.size());
    }

    void Render(const RenderFrame& frame) override {
        stats.drawCalls = stats.shadowDrawCalls = stats.skippedDraws = stats.particles = 0;
        stats.triangles = 0;
        stats.uiVertices = static_cast<int>(frame.ui.vertices.size());
        ++stats.frames;
        viewport = glm::clamp(frame.viewport, glm::ivec2(0), glm::ivec2(16384));

        const glm::mat4 viewProj = frame.camera.projection * frame.camera.view;
        const DirectionalLight* caster = nullptr;
        for (const DirectionalLight& light : frame.directionalLights) {
            if (light.castsShadows) {
                caster = &light;
                break;
            }
        }
        glm::mat4 shadowMatrix(1.0f);
        float shadowTexel = 0.0f;
        if (caster) RenderShadowMap(frame, *caster, shadowMatrix, shadowTexel);

        const bool multisampled = viewport.x > 0 && viewport.y > 0 && PrepareMsaaTarget();
        glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? msaaFramebuffer : 0);
        glViewport(0, 0, viewport.x, viewport.y);
        glDepthMask(GL_TRUE);
        glClearColor(frame.clearColor.x, frame.clearColor.y, frame.clearColor.z, frame.clearColor.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (viewport.x == 0 || viewport.y == 0) return;

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);

        glUseProgram(lit);
        SetFrameUniforms(frame, viewProj, caster, shadowMatrix, shadowTexel);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        for (const DrawItem& item : frame.opaque) DrawLit(item);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        SortTransparent(frame);
        for (const auto& [distance, index] : sortKeys) DrawLit(frame.transparent[index]);

        RenderParticles(frame, viewProj);
        if (multisampled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, viewport.x, viewport.y, 0, 0, viewport.x, viewport.y,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        RenderUi(frame);

        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
    }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (stats.frames == 0 || viewport.x == 0 || viewport.y == 0) return false;
        width = viewport.x;
        height = viewport.y;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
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
        GLint model, normalMatrix, viewProj, baseColor, emission, ambient, cameraPos, dirCount,
            dirDirection, dirColor, pointCount, pointPosRange, pointColor, shadowLight,
            shadowMatrix, shadowTexel, shadowStrength, shadowDistance, fogColor, fog;
    };

    GLuint MakeGlTexture(int width, int height, const uint8_t* rgba, bool filter) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (filter) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        return texture;
    }

    GLuint TextureFor(TextureHandle handle, GLuint fallback) const {
        if (!handle) return fallback;
        auto it = textures.find(handle.id);
        return it == textures.end() ? fallback : it->second;
    }

    // Expects the mesh's VAO and vertex buffer bound.
    static void Upload(GlMesh& mesh, const MeshData& data) {
        const size_t vertexBytes = data.vertices.size() * sizeof(Vertex);
        const size_t indexBytes = data.indices.size() * sizeof(uint32_t);
        if (data.vertices.size() > mesh.vertexCapacity || mesh.vertexCapacity == 0) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), data.vertices.data(),
                         mesh.vertexCapacity ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
            mesh.vertexCapacity = data.vertices.size();
        } else if (vertexBytes > 0) {
            // Orphan the old storage so a deformer rewriting it every frame never waits for the
            // GPU to finish drawing last frame's vertices.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertexCapacity * sizeof(Vertex)),
                         nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), data.vertices.data());
        }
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
        mesh.centre = 0.5f * (data.boundsMin + data.boundsMax);
    }

    static void FreeMesh(GlMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        const GLuint buffers[] = {mesh.vbo, mesh.ebo};
        glDeleteBuffers(2, buffers);
    }

    // (Re)allocates the multisampled target when the viewport changes size; a driver that
    // refuses it leaves the backend drawing straight to the window.
    bool PrepareMsaaTarget() {
        if (msaaSamples == 0) return false;
        if (msaaFramebuffer && msaaSize == viewport) return true;
        FreeMsaaTarget();
        glGenFramebuffers(1, &msaaFramebuffer);
        glGenRenderbuffers(1, &msaaColor);
        glGenRenderbuffers(1, &msaaDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_RGBA8, viewport.x, viewport.y);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples, GL_DEPTH_COMPONENT24,
                                         viewport.x, viewport.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Log::Warning("Multisampling is not available; drawing without it");
            FreeMsaaTarget();
            msaaSamples = 0;
            return false;
        }
        msaaSize = viewport;
        return true;
    }

    void FreeMsaaTarget() {
        if (!msaaFramebuffer) return;
        glDeleteFramebuffers(1, &msaaFramebuffer);
        const GLuint buffers[] = {msaaColor, msaaDepth};
        glDeleteRenderbuffers(2, buffers);
        msaaFramebuffer = msaaColor = msaaDepth = 0;
    }

    void RenderShadowMap(const RenderFrame& frame, const DirectionalLight& light,
                         glm::mat4& shadowMatrix, float& shadowTexel) {
        // Fit the map around the part of the view that receives shadows: the camera frustum cut
        // at shadowDistance, wrapped in a sphere so turning the camera does not resize it.
        const RenderCamera& camera = frame.camera;
        const glm::mat4 inverseViewProj = glm::inverse(camera.projection * camera.view);
        const float range = camera.farPlane - camera.nearPlane;
        const float cut = range > 0.0f
                              ? glm::clamp((frame.shadowDistance - camera.nearPlane) / range, 0.0f, 1.0f)
                              : 1.0f;
        glm::vec3 corners[8];
        glm::vec3 centre(0.0f);
        for (int i = 0; i < 4; ++i) {
            const glm::vec2 xy((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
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
        radius = std::ceil(radius * 4.0f) / 4.0f;

        glm::vec3 direction = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction)
                                                                   : glm::vec3(0.0f, -1.0f, 0.0f);
        const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        // The light view's rotation only depends on the light, so snapping the world origin to
        // whole texels keeps shadow edges still while the camera moves.
        const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), direction, up);
        glm::vec3 centreLight = glm::vec3(lightView * glm::vec4(centre, 1.0f));
        const float texel = 2.0f * radius / kShadowMapSize;
        centreLight.x = std::floor(centreLight.x / texel) * texel;
        centreLight.y = std::floor(centreLight.y / texel) * texel;
        const glm::mat4 projection =
            glm::orthoLH_NO(centreLight.x - radius, centreLight.x + radius, centreLight.y - radius,
                            centreLight.y + radius, centreLight.z - radius - kShadowBackExtent,
                            centreLight.z + radius);
        shadowMatrix = projection * lightView;
        shadowTexel = texel;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // Back faces into the map: lit faces then never shadow themselves.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glUseProgram(depth);
        glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        for (const DrawItem& item : frame.opaque) {
            if (!item.castsShadows) continue;
            auto it = meshes.find(item.mesh.id);
            if (it == meshes.end() || it->second.indexCount == 0) continue;
            glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(item.model));
            glBindVertexArray(it->second.vao);
            glDrawElements(GL_TRIANGLES, it->second.indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.shadowDrawCalls;
        }
        glCullFace(GL_BACK);
    }

    void SetFrameUniforms(const RenderFrame& frame, const glm::mat4& viewProj,
                          const DirectionalLight* caster, const glm::mat4& shadowMatrix,
                          float shadowTexel) {
        glUniformMatrix4fv(litLoc.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(litLoc.cameraPos, 1, glm::value_ptr(frame.camera.position));
        glm::vec3 ambient = ToLinear(frame.ambientColor);
        glUniform3fv(litLoc.ambient, 1, glm::value_ptr(ambient));

        glm::vec3 dirDirection[kMaxDirectional], dirColor[kMaxDirectional];
        int dirCount = 0, shadowLight = -1;
        for (const DirectionalLight& light : frame.directionalLights) {
            if (dirCount == kMaxDirectional) break;
            if (&light == caster) shadowLight = dirCount;
            dirDirection[dirCount] = glm::length(light.direction) > 1e-6f
                                         ? glm::normalize(light.direction)
                                         : glm::vec3(0.0f, -1.0f, 0.0f);
            dirColor[dirCount] = ToLinear(light.color) * std::max(light.intensity, 0.0f);
            ++dirCount;
        }
        glUniform1i(litLoc.dirCount, dirCount);
        if (dirCount) {
            glUniform3fv(litLoc.dirDirection, dirCount, glm::value_ptr(dirDirection[0]));
            glUniform3fv(litLoc.dirColor, dirCount, glm::value_ptr(dirColor[0]));
        }
        glm::vec4 pointPosRange[kMaxPoint];
        glm::vec3 pointColor[kMaxPoint];
        int pointCount = 0;
        for (const PointLight& light : frame.pointLights) {
            if (pointCount == kMaxPoint) break;
            if (light.range <= 0.0f) continue;
            pointPosRange[pointCount] = glm::vec4(light.position, light.range);
            pointColor[pointCount] = ToLinear(light.color) * std::max(light.intensity, 0.0f);
            ++pointCount;
        }
        glUniform1i(litLoc.pointCount, pointCount);
        if (pointCount) {
            glUniform4fv(litLoc.pointPosRange, pointCount, glm::value_ptr(pointPosRange[0]));
            glUniform3fv(litLoc.pointColor, pointCount, glm::value_ptr(pointColor[0]));
        }
        glUniform1i(litLoc.shadowLight, shadowLight);
        glUniformMatrix4fv(litLoc.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(litLoc.shadowTexel, shadowTexel);
        glUniform1f(litLoc.shadowStrength, glm::clamp(frame.shadowStrength, 0.0f, 1.0f));
        glUniform1f(litLoc.shadowDistance, std::max(frame.shadowDistance, 0.01f));
        glm::vec3 fogColor = ToLinear(glm::vec3(frame.clearColor));
        glUniform3fv(litLoc.fogColor, 1, glm::value_ptr(fogColor));
        glUniform2f(litLoc.fog, frame.fogStart, frame.fogEnd);
    }

    void DrawLit(const DrawItem& item) {
        auto it = meshes.find(item.mesh.id);
        if (it == meshes.end()) {
            SkipMissingMesh(item.mesh);
            return;
        }
        const GlMesh& mesh = it->second;
        if (mesh.indexCount == 0) return;
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(litLoc.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(litLoc.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(litLoc.baseColor, 1, glm::value_ptr(item.baseColor));
        glUniform3fv(litLoc.emission, 1, glm::value_ptr(item.emission));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(item.texture, whiteTexture));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += mesh.indexCount / 3;
    }

    void SortTransparent(const RenderFrame& frame) {
        sortKeys.clear();
        for (uint32_t i = 0; i < frame.transparent.size(); ++i) {
            const DrawItem& item = frame.transparent[i];
            auto it = meshes.find(item.mesh.id);
            const glm::vec3 local = it == meshes.end() ? glm::vec3(0.0f) : it->second.centre;
            const glm::vec3 world = glm::vec3(item.model * glm::vec4(local, 1.0f));
            const float viewDepth = (frame.camera.view * glm::vec4(world, 1.0f)).z;
            sortKeys.emplace_back(viewDepth, i);
        }
        // Far first; equal depths keep submission order.
        std::stable_sort(sortKeys.begin(), sortKeys.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }

    void RenderParticles(const RenderFrame& frame, const glm::mat4& viewProj) {
        if (frame.particleBatches.empty() || frame.particles.empty()) return;
        const size_t count = frame.particles.size();
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        if (count > particleCapacity) {
            particleCapacity = std::max(count, particleCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity * sizeof(ParticleSprite)),
                         nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(ParticleSprite)),
                        frame.particles.data());
        glUseProgram(particle);
        const glm::mat4& view = frame.camera.view;
        const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
        const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
        glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(particleRight, 1, glm::value_ptr(right));
        glUniform3fv(particleUp, 1, glm::value_ptr(up));
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE0);
        for (const ParticleBatch& batch : frame.particleBatches) {
            if (batch.first >= count) continue;
            const uint32_t n = std::min<uint32_t>(batch.count, static_cast<uint32_t>(count) - batch.first);
            if (n == 0) continue;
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
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void RenderUi(const RenderFrame& frame) {
        const size_t count = frame.ui.vertices.size();
        if (count == 0 || frame.ui.batches.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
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

    GLuint lit = 0, depth = 0, particle = 0, ui = 0;
    LitUniforms litLoc{};
    GLint depthModel = -1, depthLightViewProj = -1;
    GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
    GLint uiScreen = -1;
    GLuint whiteTexture = 0, dotTexture = 0, shadowTexture = 0, shadowFramebuffer = 0;
    GLuint particleVao = 0, particleCornerVbo = 0, particleVbo = 0, uiVao = 0, uiVbo = 0;
    size_t particleCapacity = 0, uiCapacity = 0;
    int msaaSamples = 0;
    GLuint msaaFramebuffer = 0, msaaColor = 0, msaaDepth = 0;
    glm::ivec2 msaaSize{0};
    std::unordered_map<uint32_t, GlMesh> meshes;
    std::unordered_map<uint32_t, GLuint> textures;
    std::vector<std::pair<float, uint32_t>> sortKeys;
    uint32_t nextId = 1;
    glm::ivec2 viewport{0};
};

}  // namespace

std::unique_ptr<RenderBackend> MakeGlRenderBackend(int msaaSamples) {
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        Log::Error("Renderer not started: no current OpenGL 3.3 context (found version " +
                   std::to_string(epoxy_gl_version()) + ")");
        return nullptr;
    }
    auto backend = std::make_unique<GlRenderBackend>(msaaSamples);
    if (!backend->Init()) return nullptr;
    return backend;
}

}  // namespace engine
