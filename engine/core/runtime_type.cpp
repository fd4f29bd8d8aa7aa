/*
 * Looks up methods and base types in the runtime type descriptions, and turns C++ type names into
 * the short form data files use.
 */
#include "engine/core/runtime_type.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

const MethodInfo* RuntimeType::FindMethod(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

bool RuntimeType::IsA(const RuntimeType& other) const {
    // Compares descriptions by address, so each type needs a single RuntimeType instance; a type
    // also counts as itself.
    for (const RuntimeType* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// A name such as engine::Door becomes Door, but one containing '<' stays whole, since its last
// "::" may lie inside the template arguments.
std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // Data files name types without their namespace.
    if (const size_t colon = name.rfind("::");
        colon != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(colon + 2);
    return name;
}

}  // namespace engine
