/*
 * Shares wait objects between callers and remaps numbers from one range to another.
 */
#include "game/common/ostrig_utilities.h"

namespace game {

std::map<float, engine::WaitForSeconds>& OstrigUtilities::YieldersDictionary() {
    static std::map<float, engine::WaitForSeconds> yielders;
    return yielders;
}

const engine::WaitForSeconds& OstrigUtilities::GetWaitForSeconds(float seconds) {
    auto& cache = YieldersDictionary();
    auto it = cache.find(seconds);
    // Map nodes stay put when others are added, so references handed out earlier remain valid.
    if (it == cache.end()) it = cache.emplace(seconds, engine::WaitForSeconds{seconds}).first;
    return it->second;
}

float OstrigUtilities::Remap(float value, float from1, float to1, float from2, float to2) {
    // Remap(15, 0, 10, 100, 200) gives 1.5 * 100 + 100 = 250. from1 and to1 must differ.
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

size_t OstrigUtilities::CachedWaitCount() { return YieldersDictionary().size(); }

}  // namespace game
