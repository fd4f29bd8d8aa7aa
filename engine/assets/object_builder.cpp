/*
 * Turns JSON object entries into scene objects with their components and children, without
 * activating them. BuildList and BuildTree lead to BuildObject, which calls itself for children
 * and passes component entries to ReadComponent. An entry that names a template goes through
 * BuildTemplate, which runs a separate builder, and is then changed by the entry's own keys. Along
 * the way ids collects the named objects, and ctx holds the object, component type and field being
 * read so that errors can name them. Finish comes last, because a reference may point to an object
 * built after the one holding it.
 */
#include "engine/assets/object_builder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/field_io.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

ObjectBuilder::ObjectBuilder(World& world, std::string file) : world(world) {
    ctx.file = std::move(file);
    ctx.assets = &AssetDatabase::Instance();
    // The lookup captures this, so the builder has to stay where it is: a copied or moved one
    // would still search through the old builder.
    ctx.findObject = [this](std::string_view id) { return FindById(id); };
}

// An exact id wins. Otherwise the text is cut at the last slash, then at earlier ones: for "a/b/c"
// with only "a" known it tries "a/b", then "a", and asks that object for its child "b/c". The
// first known prefix decides, even if the child is not found.
SceneObject* ObjectBuilder::FindById(std::string_view id) {
    if (auto it = ids.find(std::string(id)); it != ids.end()) return it->second;
    // "#id/Child/Path": the longest id prefix, then child names.
    for (size_t slash = id.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = id.rfind('/', slash - 1)) {
        auto it = ids.find(std::string(id.substr(0, slash)));
        if (it != ids.end()) return it->second->FindChild(id.substr(slash + 1));
        if (slash == 0) break;
    }
    return nullptr;
}

// Returns the objects placed directly under the given parent; entries hung under another object
// through "parent" are left out, since they are reached through that object. A bad entry is
// reported and skipped, and the rest still get built.
std::vector<SceneObject*> ObjectBuilder::BuildList(const json& objects, SceneObject* parent,
                                                   Scene* scene) {
    std::vector<SceneObject*> roots;
    if (!objects.is_array()) {
        ctx.objectPath.clear();
        ctx.Error("\"objects\" must be a list");
        return roots;
    }
    for (const auto& o : objects) {
        SceneObject* objectParent = parent;
        if (o.is_object() && o.contains("parent")) {
            const auto& p = o["parent"];
            // Only ids registered so far can be found, so a parent has to come earlier in the
            // list. If it is not found the entry is still built, under the list's own parent, and
            // counts as a root.
            SceneObject* found = p.is_string() ? FindById(p.get<std::string>()) : nullptr;
            if (!found) {
                ctx.objectPath = o.value("name", o.value("id", std::string("?")));
                ctx.componentType.clear();
                ctx.field.clear();
                ctx.Error("parent " + p.dump() + " is not an object defined above; placed at the root");
            } else {
                objectParent = found;
            }
        }
        SceneObject* built = BuildObject(o, objectParent, scene);
        if (built && objectParent == parent) roots.push_back(built);
    }
    return roots;
}

SceneObject* ObjectBuilder::BuildTree(const json& object, SceneObject* parent, Scene* scene) {
    return BuildObject(object, parent, scene);
}

void ObjectBuilder::Finish() { ctx.RunFixups(); }

SceneObject* ObjectBuilder::BuildObject(const json& o, SceneObject* parent, Scene* scene) {
    // ctx still holds what the previous entry left there, and an error raised now would be blamed
    // on that component or field.
    ctx.componentType.clear();
    ctx.field.clear();
    if (!o.is_object()) {
        ctx.objectPath = parent ? parent->Path() : "";
        ctx.Error("an object entry must be a JSON object");
        return nullptr;
    }
    SceneObject* object = nullptr;
    bool fromTemplate = false;
    if (o.contains("template")) {
        const auto& t = o["template"];
        std::string name = t.is_string() ? t.get<std::string>() : "";
        // The leading @ is optional: "@crate" and "crate" load the same template.
        if (!name.empty() && name[0] == '@') name.erase(0, 1);
        const Template* tmpl = name.empty() ? nullptr : AssetDatabase::Instance().LoadTemplate(name, false);
        if (tmpl) {
            object = BuildTemplate(world, *tmpl, parent, scene);
            fromTemplate = object != nullptr;
        } else {
            ctx.objectPath = o.value("name", o.value("id", std::string("?")));
            ctx.Error("missing template " + t.dump());
        }
    }
    // The entry's own name comes first, then the template's, then "Object".
    std::string name = "Object";
    if (o.contains("name") && o["name"].is_string()) name = o["name"].get<std::string>();
    else if (fromTemplate) name = object->name;
    // Also reached when a template was named but gave no object, so the entry's other keys and its
    // children still have something to go on.
    if (!object) object = &world.CreateObject(name, parent, false, scene);
    object->name = name;
    ctx.objectPath = object->Path();

    if (o.contains("id")) {
        if (!o["id"].is_string()) ctx.Error("\"id\" must be a text");
        else if (!ids.emplace(o["id"].get<std::string>(), object).second)
            ctx.Error("id " + o["id"].dump() + " is used twice");
    }
    for (const auto& [key, value] : o.items()) {
        ctx.componentType.clear();
        ctx.field = key;
        // These keys are dealt with outside this loop. They are listed here so they do not end up
        // in the unknown key error; a new key handled elsewhere has to be added too.
        if (key == "id" || key == "name" || key == "parent" || key == "template" ||
            key == "components" || key == "children") {
            continue;
        } else if (key == "active") {
            // Values are read into a local and copied over only on success, so a bad value leaves
            // the object, or what its template set, as it was. The transform keys below work the
            // same way.
            bool active = true;
            if (detail::ReadField(active, value, ctx)) object->activeSelf = active;
        } else if (key == "layer") {
            // Accepts a layer name or a whole number from 0 to 31; other kinds of value, such as
            // 2.5 or true, become -1 and are reported.
            int layer = value.is_string() ? Layers::NameToLayer(value.get<std::string>())
                        : value.is_number_integer() ? static_cast<int>(value.get<int64_t>())
                                                    : -1;
            if (layer < 0 || layer > 31) ctx.Error("unknown layer " + value.dump());
            else object->layer = layer;
        } else if (key == "position") {
            vec3 p{0};
            if (detail::ReadField(p, value, ctx)) object->transform.SetLocalPosition(p);
        } else if (key == "rotation") {
            quat r = kIdentityRotation;
            if (detail::ReadField(r, value, ctx)) object->transform.SetLocalRotation(r);
        } else if (key == "scale") {
            vec3 s{1};
            // A single number scales evenly: 2 means (2, 2, 2).
            if (value.is_number()) {
                float f = 1;
                if (detail::ReadField(f, value, ctx)) object->transform.SetLocalScale(vec3(f));
            } else if (detail::ReadField(s, value, ctx)) {
                object->transform.SetLocalScale(s);
            }
        } else {
            ctx.Error("unknown object key");
        }
    }
    ctx.field.clear();
    if (o.contains("components")) {
        if (!o["components"].is_array()) ctx.Error("\"components\" must be a list");
        else
            for (const auto& c : o["components"]) ReadComponent(*object, c, fromTemplate);
    }
    if (o.contains("children")) {
        if (!o["children"].is_array()) {
            ctx.objectPath = object->Path();
            ctx.Error("\"children\" must be a list");
        } else {
            // Children use the same builder, so their ids share one map with the rest of the file.
            // They are given their parent and no scene; the scene argument is for the top object
            // alone.
            for (const auto& child : o["children"]) BuildObject(child, object, nullptr);
        }
    }
    return object;
}

// Adds one component to the object, or finds the one a template already put there, and fills its
// fields. An unknown or bad field is reported without stopping the others.
void ObjectBuilder::ReadComponent(SceneObject& object, const json& c, bool fromTemplate) {
    ctx.objectPath = object.Path();
    ctx.componentType.clear();
    ctx.field.clear();
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        ctx.Error("a component entry needs a \"type\"");
        return;
    }
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    ctx.componentType = typeName;
    if (!type || !type->create) {
        ctx.Error("unknown component type");
        return;
    }
    Component* component = nullptr;
    if (fromTemplate) {
        // A template copy's entry of a type it already has sets fields on that component.
        for (const auto& existing : object.Components())
            if (&existing->Type() == type) {
                component = existing.get();
                break;
            }
    }
    if (!component) component = object.AddComponent(*type);
    if (!component) return;
    for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        ctx.field = key;
        // enabled is set on the component directly and is not looked up among the type's fields.
        if (key == "enabled") {
            bool enabled = true;
            if (detail::ReadField(enabled, value, ctx)) component->enabled = enabled;
            continue;
        }
        const FieldInfo* f = type->FindField(key);
        if (!f) {
            ctx.Error("unknown field");
            continue;
        }
        f->read(component, value, ctx);
    }
    ctx.field.clear();
}

SceneObject* BuildTemplate(World& world, const Template& t, SceneObject* parent, Scene* scene) {
    // A template holding a copy of itself, directly or through others, would never end.
    static std::vector<const Template*> building;
    // The list holds the templates now being built, outermost first, compared by address. If A
    // holds B and B holds A, the list is A, B when A comes up again, and the recursion stops
    // there.
    if (std::find(building.begin(), building.end(), &t) != building.end()) {
        Log::Error(t.path + ": the template holds a copy of itself; that copy is left out");
        return nullptr;
    }
    building.push_back(&t);
    // A fresh builder gives each copy its own id map, so two copies of one template in a scene do
    // not clash, and Finish resolves the references within this copy.
    ObjectBuilder builder(world, t.path);
    SceneObject* root = t.root ? builder.BuildTree(*t.root, parent, scene) : nullptr;
    builder.Finish();
    building.pop_back();
    return root;
}

// Activation waits until the whole tree is built and its references are resolved, so no component
// wakes up next to a half-built one. Returns null if there is no template or it gave no root.
SceneObject* Instantiate(const Template* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    World& world = World::Instance();
    SceneObject* root = BuildTemplate(world, *original, parent ? &parent->Owner() : nullptr,
                                      nullptr);
    if (root) world.Activate({root});
    return root;
}

}  // namespace engine
