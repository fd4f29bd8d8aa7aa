#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Component;

// The argument of a call made by name: a delayed call, a clip event, a button or a binding in a
// scene file. Empty means "no argument".
using Value = std::variant<std::monostate, bool, int32_t, float, std::string, Ref<SceneObject>,
                           Ref<Component>>;

enum class ArgKind { None, Bool, Int, Float, Text, Object, Component };

const char* ArgKindName(ArgKind kind);

}  // namespace engine
