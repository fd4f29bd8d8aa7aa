/*
 * Maps each ArgKind to a fixed lowercase word; with no default case, a value outside the
 * enumerators falls through to "?".
 */
#include "engine/core/value.h"

namespace engine {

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

}  // namespace engine
