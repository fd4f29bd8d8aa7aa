/*
 * Registers the hint components with the type registry, each under its own class name as a string,
 * when the caller passes the registry in.
 */
#include "game/hints/hints_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hint_property_holder.h"
#include "game/hints/hints_manager.h"

namespace game {

void RegisterHintTypes(engine::TypeRegistry& registry) {
    registry.Register<HintPropertyHolder>("HintPropertyHolder");
    registry.Register<HintsManager>("HintsManager");
    registry.Register<HintPointer>("HintPointer");
}

}  // namespace game
