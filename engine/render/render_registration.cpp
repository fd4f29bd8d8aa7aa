/*
 * Binds each render type to a string name in the registry passed in. The strings are separate
 * literals that match the class names, so renaming a class does not change the name it is
 * registered under.
 */
#include "engine/render/render_registration.h"

#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/deformers.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<Light>("Light");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Material>("Material");
    registry.Register<BendDeformer>("BendDeformer");
    registry.Register<HoseDeformer>("HoseDeformer");
    registry.Register<CurveKey>("CurveKey");
    registry.Register<CurveDeformer>("CurveDeformer");
}

}  // namespace engine
