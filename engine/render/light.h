#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class LightType { Directional, Point };

// A light: directional lights shine along their object's forward.
class Light : public Component {
public:
    static void Describe(TypeBuilder<Light>& type);

    LightType type = LightType::Directional;
    Color color;
    float intensity = 1;
    float range = 10;       // point lights
    bool shadows = false;   // the first shadow-casting directional light gets the shadow map

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
