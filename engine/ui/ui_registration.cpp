/*
 * Hands the UI component classes to the registry it is given, each under a string equal to its
 * class name. Changing a string here would orphan data stored under the old one.
 */
#include "engine/ui/ui_registration.h"

#include "engine/reflect/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_element_group.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_stack.h"
#include "engine/ui/ui_text.h"

namespace engine {

void RegisterUITypes(TypeRegistry& registry) {
    registry.Register<UIText>("UIText");
    // UIImage names UIGraphic as its base in Describe, yet is registered before it.
    registry.Register<UIImage>("UIImage");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<UIButton>("UIButton");
    registry.Register<UIGraphic>("UIGraphic");
    registry.Register<UIElementGroup>("UIElementGroup");
    registry.Register<UIElement>("UIElement");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<UIStack>("UIStack");
}

}  // namespace engine
