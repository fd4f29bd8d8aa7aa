#include "engine/render/gl_shaders.h"

#include <string>

namespace engine::gl_shaders {

namespace {

// Per-vertex work is cheap next to per-pixel work on a weak GPU (or none): the colour is
// linearised and the shadow-map position found here, so each pixel only interpolates them.
// Per-vertex work is cheap next to per-pixel work on a weak GPU (or none): the shadow-map
// position is found here, so each pixel only interpolates it. Every draw is instanced: the pose,
// normal matrix, colour and emission of each copy come as per-instance attributes, in linear
// colour, as do the vertex colours.
constexpr const char* LitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in mat3 iNormalMatrix;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec3 iEmission;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uShadowToLight;
uniform float uShadowTexel;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vAlbedo;
out vec3 vShadow;
flat out vec3 vEmission;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vec3 n = normalize(iNormalMatrix * aNormal);
    vAlbedo = aColor * iColor;
    vEmission = iEmission;
    vWorld = world.xyz;
    vNormal = n;
    vUv = aUv;
    // Pushed off the surface along its normal, more where the light grazes it, so lit faces
    // do not shadow themselves.
    float slope = 1.0 - max(dot(n, uShadowToLight), 0.0);
    vec4 s = uShadowMatrix * vec4(world.xyz + n * uShadowTexel * (1.0 + 2.0 * slope), 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

// Built in variants (see LitVariant): the light counts, the shadowed light, fog and texturing
// are compile-time constants, so loops unroll and nothing branches on a uniform.
constexpr const char* LitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vAlbedo;
in vec3 vShadow;
flat in vec3 vEmission;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uDirDirection[2];
uniform vec3 uDirColor[2];
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
uniform float uShadowMapTexel;
uniform float uShadowStrength;
uniform float uShadowDistance;
uniform vec3 uFogColor;
uniform vec2 uFog;

// Four filtered taps a texel off centre: each compares a 2x2 block, so together they soften
// the edge over four texels.
float Shadow(float viewDistance) {
    if (viewDistance >= uShadowDistance) return 1.0;
    vec3 c = vShadow;
    if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0)))) return 1.0;
    float z = c.z - 0.0004;
    float o = uShadowMapTexel;
    float lit = 0.25 * (texture(uShadowMap, vec3(c.x - o, c.y - o, z)) +
                        texture(uShadowMap, vec3(c.x + o, c.y - o, z)) +
                        texture(uShadowMap, vec3(c.x - o, c.y + o, z)) +
                        texture(uShadowMap, vec3(c.x + o, c.y + o, z)));
    float fade = smoothstep(uShadowDistance * 0.85, uShadowDistance, viewDistance);
    return mix(1.0 - uShadowStrength * (1.0 - lit), 1.0, fade);
}

// x to the 48th by squaring: the same highlight as pow() for a fraction of its cost.
float Highlight(float x) {
    float x2 = x * x;
    float x4 = x2 * x2;
    float x8 = x4 * x4;
    float x16 = x8 * x8;
    return x16 * x16 * x16 * 0.22;
}

// Linear to display colour, x to the 1/2.2, from two square roots: within a fifth of a step of
// 8-bit colour of the exact power on [0, 1].
vec3 ToDisplay(vec3 x) {
    x = clamp(x, 0.0, 1.0);
    vec3 s = sqrt(x);
    vec3 q = sqrt(s);
    return 1.1858992 * s + 0.0439255 * q - 0.3283797 * s * q + 0.0988112 * x;
}

void main() {
    vec4 base = vAlbedo;
#if TEXTURED
    vec4 t = texture(uTexture, vUv);
    base *= vec4(pow(t.rgb, vec3(2.2)), t.a);
#endif
    vec3 albedo = base.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = uCameraPos - vWorld;
    float viewDistance = length(toCamera);
    vec3 v = toCamera / max(viewDistance, 1e-4);

    // A touch of sky from above and bounce from below keeps unlit sides readable.
    vec3 color = albedo * uAmbient * mix(0.6, 1.0, n.y * 0.5 + 0.5);
    for (int i = 0; i < LIGHTS_DIR; ++i) {
        vec3 l = -uDirDirection[i];
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        vec3 lit = uDirColor[i] * (ndl * (albedo + Highlight(max(dot(n, h), 0.0))));
#if SHADOW_LIGHT >= 0
        if (i == SHADOW_LIGHT && ndl > 0.0) lit *= Shadow(viewDistance);
#endif
        color += lit;
    }
    for (int i = 0; i < LIGHTS_POINT; ++i) {
        vec3 d = uPointPosRange[i].xyz - vWorld;
        float dist = length(d);
        float range = uPointPosRange[i].w;
        vec3 l = d / max(dist, 1e-4);
        float fall = max(1.0 - (dist * dist) / (range * range), 0.0);
        float attenuation = fall * fall / (1.0 + dist * dist * 0.25);
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float shine = Highlight(max(dot(n, h), 0.0));
        color += uPointColor[i] * attenuation * (albedo * ndl + shine * step(0.0, ndl));
    }
    color += vEmission;
#if FOG
    float f = clamp((viewDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    color = mix(color, uFogColor, f * f);
#endif
    fragColor = vec4(ToDisplay(color), base.a);
}
)";

constexpr const char* DepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

constexpr const char* DepthFragment = R"(#version 330 core
void main() {}
)";

constexpr const char* ParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 world = aPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
    vUv = aCorner + 0.5;
    vColor = aColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shared by particles and UI: the texture tinted by the vertex colour.
constexpr const char* TexturedFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// One triangle that covers the screen; no vertex buffer needed.
constexpr const char* PostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies the drawn scene to the window, scaling it up when it was drawn smaller. With
// smoothing on, pixels on a contrasty edge are blended along the edge: the luma of the four
// diagonal neighbours gives the edge's direction, and two or four filtered taps along it the
// colour. The first five taps read whole texels, which costs far less than filtered ones where
// there is no GPU; flat areas leave after them.
constexpr const char* PostFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform bool uSmooth;
uniform bool uScaled;  // drawn smaller than the window: filtered taps scale it up smoothly
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    if (!uSmooth) {
        fragColor = vec4(texture(uScene, vUv).rgb, 1.0);
        return;
    }
    ivec2 size = textureSize(uScene, 0);
    ivec2 last = size - 1;
    ivec2 p = min(ivec2(vUv * vec2(size)), last);
    vec3 m = uScaled ? texture(uScene, vUv).rgb : texelFetch(uScene, p, 0).rgb;
    float lm = Luma(m);
    float ltl = Luma(texelFetch(uScene, clamp(p + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float ltr = Luma(texelFetch(uScene, clamp(p + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lbl = Luma(texelFetch(uScene, clamp(p + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float lbr = Luma(texelFetch(uScene, clamp(p + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lo = min(lm, min(min(ltl, ltr), min(lbl, lbr)));
    float hi = max(lm, max(max(ltl, ltr), max(lbl, lbr)));
    if (hi - lo < max(0.0312, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    // Across the luma gradient, that is along the edge.
    vec2 dir = vec2((lbl + lbr) - (ltl + ltr), (ltr + lbr) - (ltl + lbl));
    float reduce = max((ltl + ltr + lbl + lbr) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb +
                    texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb +
                               texture(uScene, vUv + dir * 0.5).rgb);
    float lb = Luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";
}  // namespace

constinit const ProgramSource Lit{"lit", LitVertex, LitFragment};

std::string LitVariant::Preamble() const {
    return "#version 330 core\n#define LIGHTS_DIR " + std::to_string(directional) + "\n#define LIGHTS_POINT " +
           std::to_string(point) + "\n#define SHADOW_LIGHT " + std::to_string(shadowLight) +
           "\n#define FOG " + std::to_string(fog ? 1 : 0) + "\n#define TEXTURED " +
           std::to_string(textured ? 1 : 0) + "\n";
}
constinit const ProgramSource ShadowDepth{"shadow depth", DepthVertex, DepthFragment};
constinit const ProgramSource Particle{"particle", ParticleVertex, TexturedFragment};
constinit const ProgramSource Ui{"ui", UiVertex, TexturedFragment};
constinit const ProgramSource Post{"post", PostVertex, PostFragment};

}  // namespace engine::gl_shaders
