#pragma once
#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace engine {

// Seedable game random. Float ranges include both ends; integer ranges exclude the upper end.
class Random {
public:
    static void Seed(uint32_t seed);
    static float Value();                       // [0, 1]
    static float Range(float min, float max);   // [min, max]
    static int Range(int min, int max);         // [min, max), min when max <= min
    static vec3 InsideUnitSphere();
    static vec3 OnUnitSphere();
    static vec2 InsideUnitCircle();
    static std::mt19937& Engine();
};

}  // namespace engine
