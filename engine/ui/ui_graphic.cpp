/*
 * Lists the colour and pointer flag for reflection, leaving out the draw-time tint.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/reflect/type_registry.h"

namespace engine {

void UIGraphic::Describe(TypeBuilder<UIGraphic>& type) {
    type.Field("color", &UIGraphic::color)
        .Field("raycastTarget", &UIGraphic::raycastTarget);
}

}  // namespace engine
