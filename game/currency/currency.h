#pragma once
#include <cstdint>
#include <string>

#include "engine/reflect/data_asset.h"

namespace game {

// One currency the currency manager keeps: its id is also its stored key, and a capped currency
// never holds more than its cap.
class Currency : public engine::DataAsset {
public:
    static void Describe(engine::TypeBuilder<Currency>& type);

    std::string id;           // designer-set; the stored key
    int32_t startAmount = 0;  // designer-set; held before anything was stored
    bool isCapped = false;    // designer-set
    int32_t maxCap = 0;       // designer-set; the most a capped currency holds

    const std::string& GetID() const { return id; }
    int GetStartAmount() const { return startAmount; }
    bool IsCapped() const { return isCapped; }
    int GetMaxCap() const { return maxCap; }
};

// a + b held within 0 and the largest int: amounts never wrap round or go below nothing.
int AddSaturating(int a, int b);

}  // namespace game
