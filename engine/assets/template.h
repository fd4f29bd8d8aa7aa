#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class SceneObject;
class Transform;

// A tree of objects stored in a file, copied into the world on demand.
class Template {
public:
    std::string name;
    std::string path;
    std::shared_ptr<const nlohmann::json> root;  // the root object's description
};

// Copies the template under `parent` (or as a root of the active scene). The copy's OnCreate and
// OnEnable run inside this call. Returns null (with an error line) for a null template.
SceneObject* Instantiate(const Template* original, Transform* parent = nullptr);

}  // namespace engine
