#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// The trading characters, the event quests and the tickets counter.
void RegisterExchangeQuestTypes(engine::TypeRegistry& registry);

}  // namespace game
