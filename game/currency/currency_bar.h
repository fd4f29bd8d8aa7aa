#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_text.h"

namespace game {

// A currency's bar on the screen: the icon the flying units head for and the amount's label.
class CurrencyBar : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CurrencyBar>& type);

    engine::Ref<engine::RectTransform> currencyIcon;  // designer-set
    engine::Ref<engine::UIText> currencyText;         // designer-set
};

}  // namespace game
