#include "game/common/object_type.h"

#include "engine/reflect/type_registry.h"

namespace game {

namespace {
const bool objectTypeNames = engine::RegisterEnum<ObjectTypes>({
    {"Default", ObjectTypes::Default},
    {"CannonBall", ObjectTypes::CannonBall},
    {"DestructableWall", ObjectTypes::DestructableWall},
    {"Everything", ObjectTypes::Everything},
});
}

void ObjectType::Describe(engine::TypeBuilder<ObjectType>& type) {
    // "type" names the component in data files, so the field is read as "objectType".
    type.Field("objectType", &ObjectType::type);
}

VV_REGISTER_TYPE(ObjectType)

}  // namespace game
