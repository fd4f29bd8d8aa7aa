#pragma once
#include <memory>

#include "engine/render/render_backend.h"

namespace engine {

// OpenGL 3.3 core backend. Needs a current context (see engine/app/window.h); logs one error and
// returns null when the context is missing, too old, or the shaders do not build. The 3D passes
// draw multisampled (msaaSamples 0 draws straight to the window); UI draws on top unsampled.
std::unique_ptr<RenderBackend> MakeGlRenderBackend(int msaaSamples = 4);

}  // namespace engine
