/*
 * Walks a level file's JSON recursively and judges each string by the key it sits under and by its
 * prefix or extension. ScanFile reads a document, Walk descends to its strings, and Check drops a
 * string, reports it, or calls ScanFile again for a further file it names. The set of visited
 * paths is shared by the whole scan.
 */
#include "app/level_file_scan.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace app {

namespace {

using nlohmann::json;
using Kind = LevelIssue::Kind;

// Only the value is lowered, so the suffixes must be given in lower case: "ROCK.PNG" matches
// ".png".
bool EndsWithAny(const std::string& s, std::initializer_list<const char*> suffixes) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* suffix : suffixes)
        if (lower.ends_with(suffix)) return true;
    return false;
}

// Case matters here: "Cube" is not built in and goes on to the model file test.
bool IsBuiltInMesh(const std::string& name) {
    static const std::set<std::string> kBuiltIn = {"box", "cube", "sphere", "cylinder",
                                                    "capsule", "cone", "plane"};
    return kBuiltIn.count(name) > 0;
}

class FileReferenceScan {
public:
    FileReferenceScan(std::string scene, std::vector<LevelIssue>& issues)
        : scene(std::move(scene)), issues(issues) {}

    // Scans the file and every template and data file it names, each once.
    void ScanFile(const std::string& relative) {
        // The path is recorded before the file is read, so templates that name each other end here
        // instead of recursing forever.
        if (!visited.insert(relative).second) return;
        engine::AssetDatabase& db = engine::AssetDatabase::Instance();
        if (!db.Exists(relative)) return;  // the loader reports missing data files
        std::optional<json> doc;
        {
            engine::LogCapture quiet;  // a broken file is the loader's to report
            doc = db.ReadJson(relative);
        }
        if (doc) Walk(*doc, relative, "", "");
    }

private:
    void Walk(const json& j, const std::string& file, const std::string& where,
              const std::string& key) {
        if (j.is_object()) {
            for (const auto& [k, v] : j.items()) Walk(v, file, where + "/" + k, k);
        } else if (j.is_array()) {
            // Elements inherit the array's key: the first entry of a "mesh" array is still judged
            // as a mesh, at ".../mesh/0".
            for (size_t i = 0; i < j.size(); ++i)
                Walk(j[i], file, where + "/" + std::to_string(i), key);
        } else if (j.is_string()) {
            Check(j.get<std::string>(), file, where, key);
        }
    }

    void Check(const std::string& value, const std::string& file, const std::string& where,
               const std::string& key) {
        // Strings under these keys are not taken as paths, so a label that ends in ".png" raises
        // no issue.
        if (value.empty() || value[0] == '#' || key == "text" || key == "name" || key == "type")
            return;
        engine::AssetDatabase& db = engine::AssetDatabase::Instance();
        if (value[0] == '@') {
            // Missing ones are the loader's lines; existing ones may name further files.
            const std::string path = value.substr(1);
            if (path.ends_with(".json") && db.Exists(path)) ScanFile(path);
            return;
        }
        if (key == "template" || key == "pooledObject" || key == "vacuumModelTemplate") {
            // A bare "crate" becomes "templates/crate.json"; a value with a slash or a .json
            // ending is used as it stands.
            const std::string path = value.find('/') == std::string::npos && !value.ends_with(".json")
                                         ? "templates/" + value + ".json"
                                         : value;
            ScanFile(path);  // a missing template is the loader's line
            return;
        }
        // Under "mesh" every string must be a shape or a model file. Elsewhere only a known
        // extension marks a path, and other strings pass silently.
        if (key == "mesh") {
            if (IsBuiltInMesh(value)) return;
            if (!EndsWithAny(value, {".gltf", ".glb"})) {
                Report(file, where, "names the mesh \"" + value +
                                        "\", which is neither a built-in shape nor a model file");
                return;
            }
        } else if (!EndsWithAny(value, {".png", ".jpg", ".jpeg", ".ttf", ".otf", ".wav", ".ogg",
                                        ".gltf", ".glb"})) {
            return;
        }
        if (!db.Exists(value))
            Report(file, where, "names \"" + value + "\", which is not in the assets folder");
    }

    void Report(const std::string& file, const std::string& where, const std::string& what) {
        issues.push_back({Kind::Reference, scene, file, where + " " + what});
    }

    std::string scene;
    // Held by reference: the caller's list must outlive the scan.
    std::vector<LevelIssue>& issues;
    std::set<std::string> visited;
};

}  // namespace

void ScanFileReferences(const std::string& scene, const std::string& file, std::vector<LevelIssue>& issues) {
    FileReferenceScan(scene, issues).ScanFile(file);
}

}  // namespace app
