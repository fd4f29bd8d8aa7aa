#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

// Names of the 32 object layers, from the project settings.
class Layers {
public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static void ResetToDefaults();
};

}  // namespace engine
