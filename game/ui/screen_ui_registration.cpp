/*
 * Enters four classes, among them the popup queue and the pause menu, into the given type
 * registry, each under a string equal to its class name.
 */
#include "game/ui/screen_ui_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/construction/delivery_pad.h"
#include "game/ui/graphics_quality.h"
#include "game/ui/pause_menu.h"
#include "game/ui/popup_queue.h"

namespace game {

void RegisterScreenUITypes(engine::TypeRegistry& registry) {
    registry.Register<PopupQueue>("PopupQueue");
    registry.Register<PauseMenu>("PauseMenu");
    registry.Register<GraphicsQuality>("GraphicsQuality");
    registry.Register<DeliveryPad>("DeliveryPad");
}

}  // namespace game
