/*
 * Turns a wanted ground direction into arrow keys held on the scripted input. Toward projects the
 * direction on the camera's flattened axes, picks one of eight sectors and passes the matching
 * keys to Hold, which compares them with the held state and sends the differences.
 */
#include "app/key_steering.h"

#include <cmath>

#include "engine/render/camera.h"
#include "game/camera/camera_rig.h"

namespace app {

namespace {
const char* const kKeys[4] = {"right", "left", "up", "down"};
}

void KeySteering::Hold(bool right, bool left, bool up, bool down) {
    // The order must match kKeys, since one index serves the wanted state, the held state and the
    // key name.
    const bool want[4] = {right, left, up, down};
    for (int i = 0; i < 4; ++i) {
        if (want[i] == held[i]) continue;
        held[i] = want[i];
        if (want[i])
            keys.PressKey(kKeys[i]);
        else
            keys.ReleaseKey(kKeys[i]);
    }
}

bool KeySteering::CameraAxes(engine::vec3& right, engine::vec3& forward) {
    // The camera the player's controller steers by: the rig's, else the main one.
    engine::Camera* cam = nullptr;
    if (game::CameraRig* rig = game::CameraRig::Instance.Get()) cam = rig->Cam();
    if (!cam) cam = engine::Camera::Main();
    if (!cam) return false;
    right = cam->transform.Right();
    forward = cam->transform.Forward();
    right.y = forward.y = 0;
    // A camera looking straight down has no forward left once y is cleared, and normalizing that
    // would divide by zero.
    if (glm::length(right) < 1e-5f || glm::length(forward) < 1e-5f) return false;
    right = glm::normalize(right);
    forward = glm::normalize(forward);
    return true;
}

void KeySteering::Toward(engine::vec3 direction) {
    direction.y = 0;
    engine::vec3 right, forward;
    if (glm::length(direction) < 1e-4f || !CameraAxes(right, forward)) {
        Release();
        return;
    }
    const float x = glm::dot(direction, right), y = glm::dot(direction, forward);
    // Nearest of the eight directions: sectors of 45 degrees around each.
    const float sector = std::round(std::atan2(y, x) / (glm::pi<float>() / 4));
    // Adding 8 keeps the remainder from going negative: straight down gives -2, hence 6, while
    // left gives 4 or -4 and lands on 4 both ways. Equal right and forward parts give 1, which
    // holds right and up.
    const int s = (static_cast<int>(sector) + 8) % 8;  // 0 right, 2 up, 4 left, 6 down
    Hold(s == 7 || s == 0 || s == 1, s >= 3 && s <= 5, s >= 1 && s <= 3, s >= 5 && s <= 7);
}

}  // namespace app
