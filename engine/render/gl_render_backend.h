#pragma once
#include <memory>

#include "engine/render/render_backend.h"

namespace engine {

// OpenGL 3.3 core backend. Needs a current context (see engine/app/window.h); logs one error and
// returns null when the context is missing, too old, or the shaders do not build. The 3D passes
// draw at the quality's scale and smoothing (see RenderQuality); UI draws on top at full size.
// Only what the camera (or the shadowed light) sees is drawn, nearest first.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(const RenderQuality& quality = {});

}  // namespace engine
