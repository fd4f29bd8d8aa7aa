/*
 * Enters the currency classes into the registry it is handed, each under a string equal to its
 * class name. CurrencyManager's nested CurrencyItem is not entered here, though it has its own
 * Describe.
 */
#include "game/currency/currency_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/currency/currency.h"
#include "game/currency/currency_bar.h"
#include "game/currency/currency_manager.h"
#include "game/currency/virtual_currency_manager.h"

namespace game {

void RegisterCurrencyTypes(engine::TypeRegistry& registry) {
    registry.Register<Currency>("Currency");
    registry.Register<CurrencyBar>("CurrencyBar");
    registry.Register<CurrencyManager>("CurrencyManager");
    registry.Register<VirtualCurrencyManager>("VirtualCurrencyManager");
}

}  // namespace game
