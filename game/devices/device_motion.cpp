/*
 * Turns elapsed step time into a clamped fraction for timed moves and finds a stored pose by its
 * angles.
 */
#include "game/devices/device_motion.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game::devices {

double StepClock() { return engine::Time::FixedTime(); }

float Progress(double elapsed, double duration) {
    // An infinite duration counts as over too, so a loop that waits for 1 still ends. 3 seconds of
    // 4 give 0.75.
    if (!(duration > 0) || !std::isfinite(duration)) return 1.0f;
    return Clamp01(static_cast<float>(elapsed / duration));
}

float Clamp01(float value) {
    if (!(value > 0)) return 0.0f;  // NaN too
    return value < 1 ? value : 1.0f;
}

int FindSnap(const std::vector<engine::vec3>& eulers, const engine::Transform& transform, float threshold) {
    const engine::vec3 current = transform.LocalEulerAngles();
    for (size_t i = 0; i < eulers.size(); ++i) {
        const engine::vec3 d = glm::abs(eulers[i] - current);
        if (d.x < threshold && d.y < threshold && d.z < threshold) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace game::devices
