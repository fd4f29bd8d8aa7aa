/*
 * Keeps one table of 32 layer names shared by the whole program and translates between names,
 * indices and bit masks. Lookups read the table as it stands, so a rename affects later lookups
 * but not masks already built.
 */
#include "engine/core/layers.h"

namespace engine {

namespace {
// Built on first use, so it is ready even when called while other statics initialise.
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match layer 3 by
    // default.
    if (name.empty()) return -1;
    auto& names = Names();
    // If two layers share a name, the lowest index wins.
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer > 31) return empty;
    return Names()[static_cast<size_t>(layer)];
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer > 31) return;
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (auto n : names) {
        const int l = NameToLayer(n);
        // Unknown names add no bit. By default "Water" and "UI" give bits 4 and 5, a mask of 48.
        if (l >= 0) mask.bits |= 1u << l;
    }
    return mask;
}

void Layers::ResetToDefaults() {
    auto& names = Names();
    // Clearing first removes custom names from slots that have no default.
    for (auto& n : names) n.clear();
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
}

}  // namespace engine
