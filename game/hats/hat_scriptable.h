#pragma once
#include <string>

#include "engine/assets/template.h"
#include "engine/reflect/data_asset.h"

namespace game {

// One hat of the hats menu: what the character wears, its price in gold, its name and icon.
class HatScriptable : public engine::DataAsset {
public:
    static void Describe(engine::TypeBuilder<HatScriptable>& type);

    const engine::Template* hatTemplate =
        nullptr;           // designer-set; empty: the character wears nothing
    int32_t hatPrice = 0;  // designer-set, gold
    std::string hatName;   // designer-set
    std::string hatIcon;   // designer-set; sprite path

    const engine::Template* HatTemplate() const { return hatTemplate; }
    int Price() const { return hatPrice; }
    const std::string& HatName() const { return hatName; }
    const std::string& Icon() const { return hatIcon; }
};

}  // namespace game
