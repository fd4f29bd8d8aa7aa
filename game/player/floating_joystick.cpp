/*
 * Turns a press on the screen into a movable stick. On the press OnUpdate decides whether the
 * touch counts and stores the answer in joystickEnabled; while it is held, each update passes the
 * distance from clickPos to DragFrom, and the release hides the ring.
 */
#include "game/player/floating_joystick.h"

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace game {

void FloatingJoystick::Describe(engine::TypeBuilder<FloatingJoystick>& type) {
    type.Base<OnScreenStick>();
}

void FloatingJoystick::OnStart() {
    OnScreenStick::OnStart();
    if (background) background->sceneObject.SetActive(false);
}

void FloatingJoystick::OnUpdate() {
    engine::Camera* cam = mainCam.Get();
    if (!cam || !HasParts()) return;
    if (engine::Input::GetPointerDown()) {
        const engine::vec2 p = engine::Input::PointerPosition();
        engine::UISystem* ui = engine::UISystem::Instance();
        const engine::Ray ray = cam->ScreenPointToRay(p);
        // An empty mask skips the raycast, so no world object can then refuse a touch.
        const bool overIgnored = ignoreLayers.bits != 0 &&
                                 engine::Physics::Raycast(ray.origin, ray.direction, 100.0f, ignoreLayers, true);
        if (overIgnored || (ui && ui->IsPointerOverUI(p))) {
            // The refusal lasts for the whole touch: sliding off the control later does not wake
            // the stick.
            joystickEnabled = false;
            return;
        }
        joystickEnabled = true;
        clickPos = p;
        background->anchoredPosition = ScreenPointToAnchoredPosition(p);
        background->sceneObject.SetActive(true);
        DragFrom(clickPos, p);
    }
    if (!joystickEnabled) return;
    if (engine::Input::GetPointer()) DragFrom(clickPos, engine::Input::PointerPosition());
    if (engine::Input::GetPointerUp()) {
        background->sceneObject.SetActive(false);
        // Without this reset the last drag would go on steering after the finger lifts.
        input = engine::vec2(0);
        handle->anchoredPosition = engine::vec2(0);
    }
}

}  // namespace game
