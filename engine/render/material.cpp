/*
 * Stores a surface's look as fixed members plus maps for further named colours and floats. Access
 * by name sends a few reserved colour names to the members and the rest to the map, so GetColor
 * and SetColor must recognise the same names.
 */
#include "engine/render/material.h"

#include "engine/reflect/type_registry.h"

namespace engine {

void Material::Describe(TypeBuilder<Material>& type) {
    type.Field("color", &Material::color)
        .Field("emission", &Material::emission)
        .Field("transparent", &Material::transparent)
        .Field("texture", &Material::texture)
        .Field("colors", &Material::colors)
        .Field("floats", &Material::floats);
}

Color Material::GetColor(const std::string& name) const {
    if (name == "color" || name == "_Color" || name == "_BaseColor") return color;
    if (name == "emission" || name == "_EmissionColor") return emission;
    // Using find keeps the read from adding an entry; an unknown name yields a default Color.
    auto it = colors.find(name);
    return it != colors.end() ? it->second : Color{};
}

void Material::SetColor(const std::string& name, Color value) {
    // The three spellings share one member: after setting "_Color", reading "_BaseColor" gives the
    // same value and the map is unchanged.
    if (name == "color" || name == "_Color" || name == "_BaseColor") color = value;
    else if (name == "emission" || name == "_EmissionColor") emission = value;
    else colors[name] = value;
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = floats.find(name);
    return it != floats.end() ? it->second : fallback;
}

void Material::SetFloat(const std::string& name, float value) { floats[name] = value; }

}  // namespace engine
