/*
 * Enters the chest and the reward manager in the given type registry, under their class names as
 * strings.
 */
#include "game/rewards/rewards_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/rewards/gold_coins_chest.h"
#include "game/rewards/gold_coins_reward_manager.h"

namespace game {

void RegisterRewardTypes(engine::TypeRegistry& registry) {
    registry.Register<GoldCoinsChest>("GoldCoinsChest");
    registry.Register<GoldCoinsRewardManager>("GoldCoinsRewardManager");
}

}  // namespace game
