/*
 * Turns names into files beneath one root folder, parses them as JSON and keeps the resulting
 * assets and templates in two maps keyed by normalized path. LoadAsset and LoadTemplate follow the
 * same path: normalize, look in the map, ReadJson, build, store. The maps own what they hand out,
 * so returned pointers last until Clear, which SetRoot also calls. A failed load stores nothing,
 * and the next request reads the file again.
 */
#include "engine/assets/asset_database.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/reflect/field_io.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

// The environment is read once, on the first call; a set but empty VV_ASSETS counts as unset.
AssetDatabase& AssetDatabase::Instance() {
    static AssetDatabase db = [] {
        AssetDatabase d;
        if (const char* env = std::getenv("VV_ASSETS"); env && *env) d.root = env;
        else d.root = std::filesystem::path(VV_SOURCE_DIR) / "assets";
        return d;
    }();
    return db;
}

// Cache keys are relative to the root, so entries from the old folder would answer for the new one
// if they were kept.
void AssetDatabase::SetRoot(std::filesystem::path r) {
    root = std::move(r);
    Clear();
}

// Works on the text alone, without touching the disk: "@/data/../ui/./a.json" becomes "ui/a.json".
// A path that climbs out keeps its leading "..", which Exists and ReadJson test for.
std::string AssetDatabase::Normalize(std::string_view relative) {
    std::string s(relative);
    if (!s.empty() && s[0] == '@') s.erase(0, 1);
    while (!s.empty() && s[0] == '/') s.erase(0, 1);
    return std::filesystem::path(s).lexically_normal().generic_string();
}

std::filesystem::path AssetDatabase::Resolve(std::string_view relative) const {
    return root / Normalize(relative);
}

bool AssetDatabase::Exists(std::string_view relative) const {
    const std::string name = Normalize(relative);
    if (name.starts_with("..")) return false;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing; a folder is
    // false too.
    return std::filesystem::is_regular_file(root / name, ec);
}

std::optional<json> AssetDatabase::ReadJson(std::string_view relative) const {
    const std::string name = Normalize(relative);
    // Paths are kept inside the assets folder.
    if (name.starts_with("..") || std::filesystem::path(name).is_absolute()) {
        Log::Error(name + ": path leaves the assets folder");
        return std::nullopt;
    }
    std::ifstream in(root / name, std::ios::binary);
    if (!in) {
        Log::Error(name + ": file not found in " + root.string());
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value.
    json j = json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded()) {
        Log::Error(name + ": not valid JSON");
        return std::nullopt;
    }
    return j;
}

DataAsset* AssetDatabase::LoadAsset(std::string_view relative, const TypeInfo* expected) {
    const std::string name = Normalize(relative);
    // A hit returns before the type comparison below; Load's dynamic_cast gives null for a cached
    // asset of another type.
    if (auto it = assets.find(name); it != assets.end()) return it->second.get();
    auto j = ReadJson(name);
    if (!j) return nullptr;
    LoadContext ctx;
    ctx.file = name;
    ctx.assets = this;
    if (!j->is_object() || !j->contains("type") || !(*j)["type"].is_string()) {
        ctx.Error("a data asset needs a \"type\"");
        return nullptr;
    }
    const std::string typeName = (*j)["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->createAsset) {
        ctx.Error("unknown data asset type " + typeName);
        return nullptr;
    }
    if (expected && !type->IsA(*expected)) {
        ctx.Error("is a " + typeName + ", not a " + expected->name);
        return nullptr;
    }
    std::unique_ptr<DataAsset> asset(type->createAsset());
    asset->path = name;
    asset->type = type;
    // The map holds a pointer to the asset, so raw stays good even if nested loads make the map
    // rehash.
    DataAsset* raw = asset.get();
    // Stored before reading so that assets referring back to this one find it.
    assets.emplace(name, std::move(asset));
    ctx.componentType = typeName;
    for (const auto& [key, value] : j->items()) {
        if (key == "type") continue;
        ctx.field = key;
        const FieldInfo* f = type->FindField(key);
        if (!f) {
            ctx.Error("unknown field");
            continue;
        }
        f->read(raw, value, ctx);
    }
    // Fixups run once all fields are read, and before OnLoaded. Field errors are logged along the
    // way but do not stop the asset from loading.
    ctx.RunFixups();
    raw->OnLoaded();
    return raw;
}

const Template* AssetDatabase::LoadTemplate(std::string_view nameOrPath, bool reportMissing) {
    std::string path(nameOrPath);
    if (!path.empty() && path[0] == '@') path.erase(0, 1);
    // "Robot" becomes "templates/Robot.json", while "props/Robot.json" and "Robot.json" stay
    // relative to the root.
    if (path.find('/') == std::string::npos && !path.ends_with(".json"))
        path = "templates/" + path + ".json";
    path = Normalize(path);
    if (auto it = templates.find(path); it != templates.end()) return it->second.get();
    if (!reportMissing && !Exists(path)) return nullptr;
    auto j = ReadJson(path);
    if (!j) return nullptr;
    const json* root = nullptr;
    // "objects" wins over "root"; an empty or non-array "objects" falls through to "root".
    if (j->is_object() && j->contains("objects") && (*j)["objects"].is_array() &&
        !(*j)["objects"].empty()) {
        if ((*j)["objects"].size() > 1)
            Log::Error(path + ": a template holds one root object; the others are ignored");
        root = &(*j)["objects"][0];
    } else if (j->is_object() && j->contains("root")) {
        root = &(*j)["root"];
    }
    if (!root) {
        Log::Error(path + ": a template needs \"objects\" with one root object");
        return nullptr;
    }
    auto t = std::make_unique<Template>();
    t->path = path;
    t->name = std::filesystem::path(path).stem().string();
    // Copies the subtree, because root points into j, which dies on return.
    t->root = std::make_shared<const json>(*root);
    auto* raw = t.get();
    templates.emplace(path, std::move(t));
    return raw;
}

void AssetDatabase::Clear() {
    assets.clear();
    templates.clear();
}

}  // namespace engine
