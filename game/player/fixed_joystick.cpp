/*
 * Shows the ring each time the component is enabled and takes its described fields from the base
 * stick.
 */
#include "game/player/fixed_joystick.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace game {

void FixedJoystick::Describe(engine::TypeBuilder<FixedJoystick>& type) { type.Base<OnScreenStick>(); }

void FixedJoystick::OnEnable() {
    if (background) background->sceneObject.SetActive(true);
}

}  // namespace game
