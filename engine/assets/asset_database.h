#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/template.h"
#include "engine/reflect/asset_source.h"
#include "engine/reflect/data_asset.h"

namespace engine {

struct TypeInfo;

// Finds and caches everything under the assets folder: data assets by path (shared by
// identity), templates by name or path, raw JSON documents.
class AssetDatabase : public AssetSource {
public:
    static AssetDatabase& Instance();

    // The folder holding project.json. Defaults to $VV_ASSETS, else the source tree's assets/.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& Root() const { return root; }
    std::filesystem::path Resolve(std::string_view relative) const;
    bool Exists(std::string_view relative) const override;

    // Parses a JSON file; one error line (naming the file) and nullopt when it cannot.
    std::optional<nlohmann::json> ReadJson(std::string_view relative) const;

    // `expected` may be null to accept any data asset type.
    DataAsset* LoadAsset(std::string_view relative, const TypeInfo* expected = nullptr) override;
    template <class T>
    T* Load(std::string_view relative);

    // "Name" loads templates/Name.json; a path with a folder or ".json" is taken as given.
    // With reportMissing false an absent file logs nothing (the caller reports it).
    const Template* LoadTemplate(std::string_view nameOrPath, bool reportMissing = true) override;

    void Clear();

private:
    static std::string Normalize(std::string_view relative);
    std::filesystem::path root;
    std::unordered_map<std::string, std::unique_ptr<DataAsset>> assets;
    std::unordered_map<std::string, std::unique_ptr<Template>> templates;
};

}  // namespace engine

#include "engine/reflect/type_registry.h"

template <class T>
T* engine::AssetDatabase::Load(std::string_view relative) {
    return dynamic_cast<T*>(LoadAsset(relative, &TypeOf<T>()));
}
