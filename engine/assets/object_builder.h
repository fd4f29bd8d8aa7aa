#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/load_context.h"

namespace engine {

class World;
class Scene;
class SceneObject;
class Template;

// Builds the objects described by a scene or template file as dormant objects, with every field
// read and every reference resolved; the caller brings them to life with World::Activate.
class ObjectBuilder {
public:
    ObjectBuilder(World& world, std::string file);

    // A file's "objects" list; entries may name an earlier entry as "parent".
    std::vector<SceneObject*> BuildList(const nlohmann::json& objects, SceneObject* parent,
                                        Scene* scene);
    // One object tree (a template's root).
    SceneObject* BuildTree(const nlohmann::json& object, SceneObject* parent, Scene* scene);
    // Resolves the references collected so far.
    void Finish();
    int Errors() const { return ctx.errors; }

private:
    SceneObject* BuildObject(const nlohmann::json& o, SceneObject* parent, Scene* scene);
    void ReadComponent(SceneObject& object, const nlohmann::json& c, bool fromTemplate);
    SceneObject* FindById(std::string_view id);

    World& world;
    LoadContext ctx;
    std::unordered_map<std::string, SceneObject*> ids;
};

// Builds a template as a dormant tree (its own references resolved inside it).
SceneObject* BuildTemplate(World& world, const Template& t, SceneObject* parent, Scene* scene);

}  // namespace engine
