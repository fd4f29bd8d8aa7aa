#pragma once
#include <map>
#include <string>

#include "engine/core/math.h"
#include "engine/reflect/data_asset.h"

namespace engine {

// Surface look of a renderer: named colour and float properties. A renderer writing to its
// material gets its own copy first, so shared materials stay untouched.
class Material : public DataAsset {
public:
    static void Describe(TypeBuilder<Material>& type);

    Color color;                       // "color": base colour; alpha < 1 draws transparent
    Color emission{0, 0, 0, 1};        // "emission"
    bool transparent = false;          // forces the transparent pass
    std::string texture;               // image under the assets folder, optional
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;

    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, Color value);
    float GetFloat(const std::string& name, float fallback = 0) const;
    void SetFloat(const std::string& name, float value);
    bool IsTransparent() const { return transparent || color.a < 0.999f; }
};

}  // namespace engine
