#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// Base of what a canvas draws: a colour and whether it catches the pointer.
class UIGraphic : public Component {
public:
    static void Describe(TypeBuilder<UIGraphic>& type);

    Color color;
    bool raycastTarget = true;
    // Multiplied into the colour at draw time by buttons (pressed, disabled); not saved.
    vec4 tint{1};

    void SetColor(Color value) { color = value; }
    Color GetColor() const { return color; }
};

}  // namespace engine
