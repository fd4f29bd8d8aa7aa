#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The gold, the currencies and their bars.
void RegisterCurrencyTypes(engine::TypeRegistry& registry);

}  // namespace game
