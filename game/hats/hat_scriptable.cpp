/*
 * Binds a hat's template, price, name and icon path to the field names under which data files set
 * them.
 */
#include "game/hats/hat_scriptable.h"

#include "engine/reflect/type_registry.h"

namespace game {

void HatScriptable::Describe(engine::TypeBuilder<HatScriptable>& type) {
    type.Field("hatTemplate", &HatScriptable::hatTemplate)
        .Field("hatPrice", &HatScriptable::hatPrice)
        .Field("hatName", &HatScriptable::hatName)
        .Field("hatIcon", &HatScriptable::hatIcon);
}

}  // namespace game
