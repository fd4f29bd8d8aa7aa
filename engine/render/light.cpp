/*
 * Makes a light known to reflection and enters it with the render system while it is enabled.
 */
#include "engine/render/light.h"

#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/render_system.h"

namespace engine {

void Light::Describe(TypeBuilder<Light>& type) {
    RegisterEnum<LightType>(
        {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
    // Reflection knows the member type as lightType; code that looks the field up by name must use
    // that string.
    type.Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("shadows", &Light::shadows);
}

void Light::OnEnable() { RenderSystem::Register(*this); }
void Light::OnDisable() { RenderSystem::Unregister(*this); }

}  // namespace engine
