#include "game/common/object_type.h"

#include "engine/reflect/type_registry.h"

namespace game {

void ObjectType::Describe(engine::TypeBuilder<ObjectType>& type) {
    // "type" names the component in data files, so the field is read as "objectType".
    type.Field("objectType", &ObjectType::type);
}

void RegisterObjectTypeNames(engine::TypeRegistry& registry) {
    registry.Enum<ObjectTypes>({
        {"Default", ObjectTypes::Default},
        {"CannonBall", ObjectTypes::CannonBall},
        {"DestructableWall", ObjectTypes::DestructableWall},
        {"Everything", ObjectTypes::Everything},
    });
}

}  // namespace game
