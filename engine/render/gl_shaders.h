#pragma once
// GLSL 3.30 sources of the OpenGL backend's programs.
#include <cstdint>
#include <string>

namespace engine::gl_shaders {

// The lit program's light arrays are this long; the backend passes no more lights than fit.
inline constexpr int MaxDirectionalLights = 2;
inline constexpr int MaxPointLights = 4;

struct ProgramSource {
    const char* name;  // names the program in the log line when it does not build
    const char* vertex;
    const char* fragment;
};

// Meshes under the ambient, directional and point lights, with the shadowed directional light's
// filtered shadow, specular highlights and distance fog; takes linear colours and writes sRGB.
// Both sources start without a #version line: put a variant's Preamble() first.
extern const ProgramSource Lit;

// What the lit program is built for; each combination is its own program.
struct LitVariant {
    int directional = 0;   // 0 to MaxDirectionalLights
    int point = 0;         // 0 to MaxPointLights
    int shadowLight = -1;  // which directional light reads the shadow map; -1 none
    bool fog = false;
    bool textured = false;

    std::string Preamble() const;
    uint32_t Key() const {
        return static_cast<uint32_t>(directional) | static_cast<uint32_t>(point) << 4 |
               static_cast<uint32_t>(shadowLight + 1) << 8 | uint32_t(fog) << 12 | uint32_t(textured) << 13;
    }
};
// Depth alone, seen from the shadowed light.
extern const ProgramSource ShadowDepth;
// Camera-facing quads, one per particle, textured and tinted.
extern const ProgramSource Particle;
// Screen quads in pixels, textured and tinted per vertex.
extern const ProgramSource Ui;
// The drawn scene onto the window: scaled up, and with edges smoothed when asked.
extern const ProgramSource Post;

}  // namespace engine::gl_shaders
