/*
 * Exposes a currency's fields to the type registry and adds amounts without overflow.
 */
#include "game/currency/currency.h"

#include <algorithm>
#include <limits>

#include "engine/reflect/type_registry.h"

namespace game {

void Currency::Describe(engine::TypeBuilder<Currency>& type) {
    type.Field("id", &Currency::id)
        .Field("startAmount", &Currency::startAmount)
        .Field("isCapped", &Currency::isCapped)
        .Field("maxCap", &Currency::maxCap);
}

int AddSaturating(int a, int b) {
    // Summed in 64 bits: 2147483647 + 1 is clamped back to 2147483647, and 5 + -8 to 0.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
}

}  // namespace game
