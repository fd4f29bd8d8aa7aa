#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// What the font loader may hand to the TrueType rasterizer, which trusts every offset and
// count it reads. The check walks the parts of the first font of the file that the loader
// uses: the table directory, metrics, character maps, outlines and kerning.
struct TrueTypeCheck {
    std::string fault;              // why the font cannot be used; empty when it can
    bool kernUsable = true;         // the "kern" table is sound (or absent)
    bool positioningUsable = true;  // the "GPOS" table is sound (or absent)
};

TrueTypeCheck CheckTrueType(std::span<const std::uint8_t> file);

}  // namespace engine
