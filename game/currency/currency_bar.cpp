/*
 * Publishes the bar's two references to the type registry; it has no behaviour of its own.
 */
#include "game/currency/currency_bar.h"

#include "engine/reflect/type_registry.h"

namespace game {

void CurrencyBar::Describe(engine::TypeBuilder<CurrencyBar>& type) {
    type.Field("currencyIcon", &CurrencyBar::currencyIcon)
        .Field("currencyText", &CurrencyBar::currencyText);
}

}  // namespace game
