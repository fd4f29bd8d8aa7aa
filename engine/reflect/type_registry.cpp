/*
 * Keeps the process-wide list of type descriptions and finds types, fields and events by name.
 * Lookups scan in order of registration and return the first match, or null when there is none.
 */
#include "engine/reflect/type_registry.h"

#include "engine/core/log.h"

namespace engine {

TypeRegistry& TypeRegistry::Instance() {
    // Built on first use, so types can be registered during static initialisation too.
    static TypeRegistry registry;
    return registry;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const EventInfo* TypeInfo::FindEvent(std::string_view n) const {
    for (const auto& e : events)
        if (e.name == n) return &e;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    for (const auto& t : Instance().types)
        if (t->name == name) return t.get();
    return nullptr;
}

TypeInfo& TypeRegistry::Add(std::string name, const std::type_info& cppType) {
    // A clash is only logged. The second type is still added below, but Find stops at the first.
    for (const auto& t : Instance().types)
        if (t->name == name && t->cppType != &cppType && *t->cppType != cppType)
            Log::Error("Two types are registered as " + name + "; data files will see the first.");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = &cppType;
    // The list holds pointers, so a TypeInfo stays at its address as the list grows; TypeOf and
    // the base links rely on that.
    Instance().types.push_back(std::move(info));
    return *Instance().types.back();
}

const std::vector<std::unique_ptr<TypeInfo>>& TypeRegistry::All() { return Instance().types; }

void TypeRegistry::SetExecutionOrder(std::string_view name, int order) {
    // An unknown name is ignored. Types that already copied this order from their base are not
    // updated.
    for (const auto& t : Instance().types)
        if (t->name == name) t->executionOrder = order;
}

namespace detail {

void CheckRegisteredName(const TypeInfo& info, const char* name) {
    if (info.name != name)
        Log::Error("Type " + info.name + " is registered as " + name +
                   " after its first use; data files see it as " + info.name + ".");
}

}  // namespace detail
}  // namespace engine
