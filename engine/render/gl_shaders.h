#pragma once
// GLSL 3.30 sources of the OpenGL backend's programs.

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
// filtered shadow, specular highlights and distance fog; takes sRGB colours and writes sRGB.
extern const ProgramSource Lit;
// Depth alone, seen from the shadowed light.
extern const ProgramSource ShadowDepth;
// Camera-facing quads, one per particle, textured and tinted.
extern const ProgramSource Particle;
// Screen quads in pixels, textured and tinted per vertex.
extern const ProgramSource Ui;

}  // namespace engine::gl_shaders
