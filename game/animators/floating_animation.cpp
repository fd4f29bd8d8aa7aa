/*
 * Moves an object along its local vertical axis on a sine wave, computed from the time since
 * start, so errors do not build up from frame to frame.
 */
#include "game/animators/floating_animation.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

void FloatingAnimation::Describe(engine::TypeBuilder<FloatingAnimation>& type) {
    type.Field("amplitude", &FloatingAnimation::amplitude).Field("period", &FloatingAnimation::period);
}

void FloatingAnimation::OnStart() {
    rest = transform.LocalPosition();
    const engine::vec3 p = transform.Position();
    // Turns the world position into an angle within one full turn: x = 2, z = 1 gives 3.4 + 0.9 =
    // 4.3 radians. Equal x and z give equal phases.
    phase = std::fmod(std::abs(p.x * 1.7f + p.z * 0.9f), 6.2831853f);
    begin = engine::Time::Now();
}

void FloatingAnimation::OnUpdate() {
    // Zero, negative and NaN periods all leave the object still.
    if (!(period > 0)) return;
    const double t = (engine::Time::Now() - begin) / period;
    const float s = std::sin(static_cast<float>(t * 6.283185307179586) + phase);
    transform.SetLocalPosition(rest + engine::vec3(0, amplitude * s, 0));
}

}  // namespace game
