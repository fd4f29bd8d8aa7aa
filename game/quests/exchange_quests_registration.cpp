/*
 * Enters four quest components in the reflection registry, each under a string equal to its class
 * name.
 */
#include "game/quests/exchange_quests_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/quests/event_quest.h"
#include "game/quests/exchange_quest_npc.h"
#include "game/quests/penguins_quest.h"
#include "game/quests/snow_shooting_quest.h"

namespace game {

// The names are separate strings, so renaming a class does not change them.
void RegisterExchangeQuestTypes(engine::TypeRegistry& registry) {
    registry.Register<ExchangeQuestNPC>("ExchangeQuestNPC");
    registry.Register<EventQuest>("EventQuest");
    registry.Register<SnowShootingQuest>("SnowShootingQuest");
    registry.Register<PenguinsQuest>("PenguinsQuest");
}

}  // namespace game
