/*
 * Joins one amount per requirement, in requirement order, with commas and stores the text under
 * the consumer's key; without a key it stores nothing.
 */
#include "game/construction/completion_save.h"

#include <algorithm>
#include <string>

#include "engine/store/settings_store.h"
#include "game/construction/resource_consumer.h"

namespace game {

void StoreCompletedAmounts(const ResourceConsumer& consumer) {
    const std::string& key = consumer.GetConsumerSaveId();
    if (key.empty()) return;
    const auto& delivered = consumer.GetCurrentResources();
    std::string value;
    for (size_t i = 0; i < consumer.requiredResources.size(); ++i) {
        int amount = consumer.requiredResources[i].GetAmount();
        // With 10 required, 7 delivered is stored as 10 and 12 as 12.
        if (i < delivered.size()) amount = std::max(amount, delivered[i].GetAmount());
        if (i > 0) value += ',';
        value += std::to_string(amount);
    }
    engine::Store::SetString(key, value);
}

}  // namespace game
