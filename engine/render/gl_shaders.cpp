#include "engine/render/gl_shaders.h"

namespace engine::gl_shaders {

namespace {

constexpr const char* LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

constexpr const char* LitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uDirCount;
uniform vec3 uDirDirection[2];
uniform vec3 uDirColor[2];
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
uniform int uShadowLight;
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;
uniform float uShadowStrength;
uniform float uShadowDistance;
uniform vec3 uFogColor;
uniform vec2 uFog;

vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

float Shadow(vec3 n, vec3 l, float viewDistance) {
    float slope = 1.0 - max(dot(n, l), 0.0);
    vec3 p = vWorld + n * uShadowTexel * (1.0 + 2.0 * slope);
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0)))) return 1.0;
    float texel = 1.0 / float(textureSize(uShadowMap, 0).x);
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(c.xy + vec2(x, y) * texel * 1.5, c.z - 0.0004));
    float lit = sum / 9.0;
    float fade = smoothstep(uShadowDistance * 0.85, uShadowDistance, viewDistance);
    return mix(1.0 - uShadowStrength * (1.0 - lit), 1.0, fade);
}

void main() {
    vec4 base = vColor * uBaseColor * texture(uTexture, vUv);
    vec3 albedo = ToLinear(base.rgb);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = uCameraPos - vWorld;
    float viewDistance = length(toCamera);
    vec3 v = toCamera / max(viewDistance, 1e-4);

    // A touch of sky from above and bounce from below keeps unlit sides readable.
    vec3 color = albedo * uAmbient * mix(0.6, 1.0, n.y * 0.5 + 0.5);
    for (int i = 0; i < uDirCount; ++i) {
        vec3 l = -uDirDirection[i];
        float ndl = max(dot(n, l), 0.0);
        if (ndl <= 0.0) continue;
        float shadow = i == uShadowLight ? Shadow(n, l, viewDistance) : 1.0;
        vec3 h = normalize(l + v);
        float recipe = pow(max(dot(n, h), 0.0), 48.0) * 0.22;
        color += uDirColor[i] * shadow * (albedo * ndl + recipe * ndl);
    }
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPosRange[i].xyz - vWorld;
        float dist = length(d);
        float range = uPointPosRange[i].w;
        if (dist >= range) continue;
        vec3 l = d / max(dist, 1e-4);
        float fall = 1.0 - (dist * dist) / (range * range);
        float attenuation = fall * fall / (1.0 + dist * dist * 0.25);
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float recipe = pow(max(dot(n, h), 0.0), 48.0) * 0.22;
        color += uPointColor[i] * attenuation * (albedo * ndl + recipe * step(0.0, ndl));
    }
    color += ToLinear(uEmission);
    if (uFog.y > uFog.x) {
        float f = clamp((viewDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        color = mix(color, uFogColor, f * f);
    }
    fragColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), base.a);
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

}  // namespace

constinit const ProgramSource Lit{"lit", LitVertex, LitFragment};
constinit const ProgramSource ShadowDepth{"shadow depth", DepthVertex, DepthFragment};
constinit const ProgramSource Particle{"particle", ParticleVertex, TexturedFragment};
constinit const ProgramSource Ui{"ui", UiVertex, TexturedFragment};

}  // namespace engine::gl_shaders
