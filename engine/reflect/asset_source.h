#pragma once
#include <string_view>

namespace engine {

class DataAsset;
class Template;
struct TypeInfo;

// Where data-file fields find the data assets and templates they name by path. The asset
// database (engine/assets) is the one the game uses.
class AssetSource {
public:
    virtual bool Exists(std::string_view relative) const = 0;
    // `expected` may be null to accept any data asset type.
    virtual DataAsset* LoadAsset(std::string_view relative, const TypeInfo* expected) = 0;
    // With reportMissing false an absent file logs nothing (the caller reports it).
    virtual const Template* LoadTemplate(std::string_view nameOrPath, bool reportMissing) = 0;

protected:
    ~AssetSource() = default;
};

}  // namespace engine
