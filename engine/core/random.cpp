/*
 * Draws all its numbers from one shared Mersenne Twister with a fixed starting seed, so the same
 * sequence of calls repeats its results until Seed is given another value.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::mt19937& Random::Engine() {
    static std::mt19937 engine(12345u);
    return engine;
}

void Random::Seed(uint32_t seed) { Engine().seed(seed); }

float Random::Value() {
    // 24 bits of mantissa, divided by 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(Engine()() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint32_t span = static_cast<uint32_t>(max - min);
    // Range(2, 5) has a span of 3 and yields 2, 3 or 4.
    return min + static_cast<int>(Engine()() % span);
}

vec3 Random::OnUnitSphere() {
    const float z = Range(-1.0f, 1.0f);
    const float a = Range(0.0f, 6.2831853f);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// Volume grows with the cube of the radius, so the cube root stops points bunching at the centre:
// a draw of 0.125 gives radius 0.5.
vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

vec2 Random::InsideUnitCircle() {
    const float a = Range(0.0f, 6.2831853f);
    const float r = std::sqrt(Value());
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace engine
