#pragma once
// The bot's part in gold, chests, traders, event quests and hats, over the same three steps as
// every mechanic (autoplay_planner.h):
//   read     ReadEconomy adds a delivery point for each gold chest (no needs; open while it can
//            be touched), each trader (its price), each event quest a volume completes (no
//            needs), and one for the hat shop (open while a hat can be bought); a trader's
//            reward is a source the level checker counts, out of the bot's play until traded.
//            The objects of a daily bonus area count for nothing: the area is open on bonus days
//            only, behind its portal.
//   plan     EconomyGoal turns the planner's delivery to such a point into its own goal kind;
//   perform  Claiming, Trading, Visiting and BuyingHat are their actions in kActions.
#include <span>

#include "app/autoplay_planner.h"
#include "app/level_model.h"

namespace game {
class CustomTrigger;
class DailyBonusArea;
class EventQuest;
class ExchangeQuestNPC;
class GoldCoinsChest;
}  // namespace game

namespace app {

class AutoplayExecutor;

// The level's components of the kinds ReadEconomy looks at, inactive ones included.
struct EconomyLists {
    std::span<game::GoldCoinsChest* const> chests;
    std::span<game::ExchangeQuestNPC* const> traders;
    std::span<game::EventQuest* const> events;
    std::span<game::CustomTrigger* const> triggers;  // what may complete an event quest
    std::span<game::DailyBonusArea* const> bonusAreas;
};

void ReadEconomy(const EconomyLists& lists, LevelSnapshot& level, bool paths);

// Rewrites a Deliver goal for a chest, trader, event quest or the hat shop into its own kind; a
// trader whose price is not held in full is waited for rather than tapped.
void EconomyGoal(const LevelSnapshot& level, const DeliveryPoint& point, Goal& goal);

bool Claiming(AutoplayExecutor& x, BotMemory& memory, double now);
bool Trading(AutoplayExecutor& x, BotMemory& memory, double now);
bool Visiting(AutoplayExecutor& x, BotMemory& memory, double now);
bool BuyingHat(AutoplayExecutor& x, BotMemory& memory, double now);

}  // namespace app
