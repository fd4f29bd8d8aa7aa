#pragma once
#include <map>

#include "engine/core/routine.h"

namespace game {

// Small shared helpers: cached waits for routines and an unclamped linear remap.
class OstrigUtilities {
public:
    // The same wait object for every request of an equal duration; cached entries are never
    // removed, so routines that wait fixed durations allocate nothing after the first use.
    static const engine::WaitForSeconds& GetWaitForSeconds(float seconds);
    // (value - from1) / (to1 - from1) * (to2 - from2) + from2, without clamping.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    static size_t CachedWaitCount();

private:
    static std::map<float, engine::WaitForSeconds>& YieldersDictionary();
};

}  // namespace game
