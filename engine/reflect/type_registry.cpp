#include "engine/reflect/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}


std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // Data files name types without their namespace.
    if (const size_t colon = name.rfind("::"); colon != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Text: return "text";
        case ArgKind::Object: return "object";
        case ArgKind::Component: return "component";
    }
    return "?";
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const EventInfo* TypeInfo::FindEvent(std::string_view n) const {
    for (const auto& e : events)
        if (e.name == n) return &e;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    for (const auto& t : Instance().types)
        if (t->name == name) return t.get();
    return nullptr;
}

TypeInfo& TypeRegistry::Add(std::string name, const std::type_info& cppType) {
    for (const auto& t : Instance().types)
        if (t->name == name && t->cppType != &cppType && *t->cppType != cppType)
            Log::Error("Two types are registered as " + name + "; data files will see the first.");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = &cppType;
    Instance().types.push_back(std::move(info));
    return *Instance().types.back();
}

const std::vector<std::unique_ptr<TypeInfo>>& TypeRegistry::All() { return Instance().types; }

void TypeRegistry::SetExecutionOrder(std::string_view name, int order) {
    for (const auto& t : Instance().types)
        if (t->name == name) t->executionOrder = order;
}

namespace detail {

void CheckRegisteredName(const TypeInfo& info, const char* name) {
    if (info.name != name)
        Log::Error("Type " + info.name + " is registered as " + name +
                   " after its first use; data files see it as " + info.name + ".");
}

void CallPersistent(const PersistentCall& call, const Value* eventArgument) {
    Component* target = call.target.Get();
    if (!target || target->IsDestroyed() || !call.method) return;
    if (call.useEventArgument && eventArgument) call.method->call(*target, *eventArgument);
    else call.method->call(*target, call.argument);
}

}  // namespace detail
}  // namespace engine
