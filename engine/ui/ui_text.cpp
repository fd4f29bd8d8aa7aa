/*
 * Gives the label type its constructor default and publishes its fields, alignment names and text
 * setter to the type registry under string names.
 */
#include "engine/ui/ui_text.h"

#include "engine/reflect/type_registry.h"

namespace engine {

// The flag is inherited, so the initializer list cannot set it; it is assigned here after the base
// is constructed.
UIText::UIText() { raycastTarget = false; }

void UIText::Describe(TypeBuilder<UIText>& type) {
    RegisterEnum<UITextAlignment>({
        {"UpperLeft", UITextAlignment::UpperLeft},
        {"UpperCenter", UITextAlignment::UpperCenter},
        {"UpperRight", UITextAlignment::UpperRight},
        {"MiddleLeft", UITextAlignment::MiddleLeft},
        {"MiddleCenter", UITextAlignment::MiddleCenter},
        {"MiddleRight", UITextAlignment::MiddleRight},
        {"LowerLeft", UITextAlignment::LowerLeft},
        {"LowerCenter", UITextAlignment::LowerCenter},
        {"LowerRight", UITextAlignment::LowerRight},
    });
    // These strings are separate from the C++ identifiers, so renaming a member leaves its
    // registered name unchanged.
    type.Base<UIGraphic>()
        .Field("text", &UIText::text)
        .Field("font", &UIText::font)
        .Field("fontSize", &UIText::fontSize)
        .Field("alignment", &UIText::alignment)
        .Field("richText", &UIText::richText)
        .Field("wrap", &UIText::wrap)
        .Field("lineSpacing", &UIText::lineSpacing)
        .Method("SetText", &UIText::SetText);
}

}  // namespace engine
