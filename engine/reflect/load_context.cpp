/*
 * Writes error lines that carry their place in the file, and settles the references put off during
 * reading. The fix-ups queued by ReadField call ResolveObject or ResolveComponent, which find the
 * object through the findObject callback and log an error before returning null.
 */
#include "engine/reflect/load_context.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void LoadContext::Error(std::string_view message) {
    ++errors;
    std::string line = file;
    if (!objectPath.empty()) line += ": " + objectPath;
    if (!componentType.empty() || !field.empty()) {
        line += " (";
        line += componentType;
        // The dot needs both parts; a field without a component type is written as "(field)".
        if (!componentType.empty() && !field.empty()) line += ".";
        line += field;
        line += ")";
    }
    line += ": ";
    line += message;
    Log::Error(line);
}

void LoadContext::RunFixups() {
    // Fix-ups may add more (a template resolving its own references); run until none are left.
    while (!fixups.empty()) {
        // Taken out before running, because a fix-up that calls Defer would otherwise grow the
        // vector being looped over and invalidate the loop.
        auto batch = std::move(fixups);
        fixups.clear();
        for (auto& f : batch) f();
    }
}

SceneObject* LoadContext::ResolveObject(std::string_view ref) {
    // Strips the reference down to what findObject expects: "#12:Light" becomes "12", while
    // "#12/Child" keeps its path and becomes "12/Child".
    std::string_view body = ref;
    if (!body.empty() && body[0] == '#') body.remove_prefix(1);
    if (const size_t colon = body.find(':'); colon != std::string_view::npos)
        body = body.substr(0, colon);
    SceneObject* found = findObject ? findObject(body) : nullptr;
    if (!found) Error("reference " + std::string(ref) + " names no object in this file");
    return found;
}

Component* LoadContext::ResolveComponent(std::string_view ref,
                                         const std::function<bool(Component*)>& accepts,
                                         std::string_view wantedName) {
    SceneObject* object = ResolveObject(ref);
    if (!object) return nullptr;
    std::string_view typeName;
    if (const size_t colon = ref.find(':'); colon != std::string_view::npos)
        typeName = ref.substr(colon + 1);
    for (const auto& c : object->Components()) {
        // A written type name matches the component's own type or one of its bases. The component
        // must still pass `accepts`, so the name narrows the choice but cannot force a wrong type.
        if (!typeName.empty() && c->TypeName() != typeName) {
            bool baseMatch = false;
            for (const RuntimeType* t = c->Type().base; t; t = t->base)
                if (t->name == typeName) baseMatch = true;
            if (!baseMatch) continue;
        }
        if (accepts(c.get())) return c.get();
    }
    Error("reference " + std::string(ref) + " names no " + std::string(wantedName) +
          " component");
    return nullptr;
}

}  // namespace engine
