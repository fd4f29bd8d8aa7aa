/*
 * Implements the scene graph node: finding objects by path, switching them on and off, and adding
 * or looking up components. Children and components are owned through unique_ptr, while parent is
 * a plain back pointer that the upward walks follow. Changes that affect activation or add a
 * component are passed on to the world.
 */
#include "engine/core/scene_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
// The object a component is being constructed for (components take no constructor arguments).
SceneObject*& ConstructingOwner() {
    static SceneObject* owner = nullptr;
    return owner;
}
}  // namespace detail

SceneObject::SceneObject(World& world, std::string name) : name(std::move(name)), world(world) {}

SceneObject::~SceneObject() {
    // Components go first: they may look at their children while being destroyed.
    components.clear();
    children.clear();
}

Scene* SceneObject::GetScene() const {
    const SceneObject* o = this;
    while (o->parent) o = o->parent;
    // Only roots carry a scene pointer, so the walk up has to finish before it is read.
    return o->scene;
}

void SceneObject::SetLayer(int value) {
    if (value < 0 || value > 31) {
        Log::Warning("Layer " + std::to_string(value) + " of " + name + " is outside 0-31.");
        return;
    }
    layer = value;
    Transform::NoteFieldChange();
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    world.RefreshActivation(*this);
}

// Matches one name per level among direct children, taking the first of any duplicates. "Arm/Hand"
// finds Arm, then Hand beneath it; an empty path returns this object.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& child : current->children)
            if (child->name == part) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(current);
}

SceneObject& SceneObject::Root() {
    SceneObject* o = this;
    while (o->parent) o = o->parent;
    return *o;
}

std::string SceneObject::Path() const {
    if (!parent) return name;
    return parent->Path() + "/" + name;
}

void SceneObject::ReportUnregistered(const std::type_info& cppType) const {
    Log::Error("Cannot add a component of type " + DemangledName(cppType) + " to " + name +
               ": its type is not registered.");
}

Component* SceneObject::AddComponent(const RuntimeType& type) {
    if (!type.create) {
        Log::Error("Cannot add a component of type " + type.name + " to " + name +
                   ": it has no factory.");
        return nullptr;
    }
    if (destroyPending) return nullptr;
    // Component constructors take no arguments, so the owner is passed through this static. The
    // previous value is put back afterwards because a constructor may itself add a component,
    // which would otherwise leave the outer one with the wrong owner.
    SceneObject*& owner = detail::ConstructingOwner();
    SceneObject* previous = owner;
    owner = this;
    Component* c = type.create();
    owner = previous;
    // The type is assigned only after construction, and the component is in the list before the
    // world hears of it.
    c->type = &type;
    components.emplace_back(c);
    world.OnComponentAdded(*c);
    return c;
}

Component* SceneObject::GetComponent(const RuntimeType& type) const {
    // Components of a derived type match too, and the first in list order wins.
    for (const auto& c : components)
        if (!c->IsDestroyed() && c->Type().IsA(type)) return c.get();
    return nullptr;
}

}  // namespace engine
