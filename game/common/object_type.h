#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/reflect/enum_names.h"

namespace engine {
class TypeRegistry;
}

namespace game {

enum class ObjectTypes : int32_t {
    Default = 0,
    CannonBall = 1,
    DestructableWall = 2,
    Everything = -1,
};

// Tags an object with a game-defined type for object-type triggers.
class ObjectType : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ObjectType>& type);
    ObjectTypes type = ObjectTypes::Default;  // designer-set
};

// The names data files give object types; several components read them, so the game's type
// registration names them once.
void RegisterObjectTypeNames(engine::TypeRegistry& registry);

}  // namespace game

template <>
struct engine::IsFlagsEnum<game::ObjectTypes> : std::true_type {};
