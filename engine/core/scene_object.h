#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;
class World;
struct RuntimeType;

// A node of the scene graph: a name, a layer, an own active flag, ordered children, ordered
// components and one transform. It owns its children and components.
class SceneObject : public EngineObject {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    std::string name;
    Transform transform{*this};

    World& GetWorld() const { return world; }
    Scene* GetScene() const;
    int Layer() const { return layer; }
    void SetLayer(int value);
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    // Runs OnCreate/OnEnable or OnDisable through the subtree at once.
    void SetActive(bool value);
    bool IsDestroyed() const { return destroyPending; }

    SceneObject* Parent() const { return parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children; }
    SceneObject* FindChild(std::string_view path) const;
    SceneObject& Root();
    std::string Path() const;  // names from the root, separated by '/'

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    Component* AddComponent(const RuntimeType& type);
    // T's type must be registered (or described through TypeOf<T>()); otherwise this logs an
    // error and adds nothing.
    template <class T>
    T* AddComponent();
    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    Component* GetComponent(const RuntimeType& type) const;

    // Visits this object and every descendant, parents before children, in order.
    template <class F>
    void VisitSubtree(F&& f);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class ObjectBuilder;
    void ReportUnregistered(const std::type_info& cppType) const;
    void RefreshActive(bool parentActive, std::vector<SceneObject*>& activated,
                       std::vector<SceneObject*>& deactivated);

    World& world;
    SceneObject* parent = nullptr;
    Scene* scene = nullptr;  // set on roots only
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = false;
    bool destroyPending = false;
    bool everActivated = false;
};

}  // namespace engine

#include "engine/core/component.h"
#include "engine/core/runtime_type.h"

namespace engine {

template <class T>
T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    const RuntimeType* type = detail::registeredType<T>;
    if (!type) {
        ReportUnregistered(typeid(T));
        return nullptr;
    }
    return static_cast<T*>(AddComponent(*type));
}

namespace detail {
// dynamic_cast<T*>, answered from what it said for the same dynamic type before: looking a type
// up among the few met is cheaper than a cast, which compares type names, and lookups of
// components run every frame over objects holding several.
template <class T, class C>
T* CastComponent(C* c) {
    static std::vector<std::pair<const std::type_info*, bool>> seen;  // sorted by address
    const std::type_info* dynamic = &typeid(*c);
    auto it = std::lower_bound(seen.begin(), seen.end(), dynamic,
                               [](const auto& entry, const std::type_info* key) { return entry.first < key; });
    if (it == seen.end() || it->first != dynamic) {
        const bool is = dynamic_cast<T*>(c) != nullptr;
        it = seen.insert(it, {dynamic, is});
    }
    if (!it->second) return nullptr;
    if constexpr (std::is_base_of_v<C, T>) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components)
        if (auto* t = detail::CastComponent<T>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components)
        if (auto* t = detail::CastComponent<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return;
    GetComponents<T>(out);
    for (const auto& child : children) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class F>
void SceneObject::VisitSubtree(F&& f) {
    f(*this);
    for (size_t i = 0; i < children.size(); ++i) children[i]->VisitSubtree(f);
}

}  // namespace engine
