#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/value.h"

namespace engine {

class Component;

// A method callable by name (delayed calls, buttons, clip events, data-file bindings).
struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& target, const Value& argument)> call;
};

// What the object model knows of a registered type: its name (as data files and log lines give
// it), its C++ type and base, how to make a component of it, where its hooks run in the frame
// and the methods callable by name. The type registry (engine/reflect) builds these, with the
// fields and events that data files read on top.
struct RuntimeType {
    std::string name;
    const std::type_info* cppType = nullptr;
    const RuntimeType* base = nullptr;
    Component* (*create)() = nullptr;  // components only
    std::vector<MethodInfo> methods;
    int executionOrder = 0;

    const MethodInfo* FindMethod(std::string_view n) const;
    bool IsA(const RuntimeType& other) const;
};

// A C++ type's name without its namespace, as data files name types.
std::string DemangledName(const std::type_info& type);

namespace detail {
// Set by the type registry when T's type is built; SceneObject::AddComponent<T> reads it.
template <class T>
inline const RuntimeType* registeredType = nullptr;
}  // namespace detail

}  // namespace engine
