#pragma once
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Transform;
}  // namespace engine

namespace game {

// Shared by the devices that move things: the clock of their physics-step motions and the
// progress of a timed move, which is never NaN.
namespace devices {

// The clock of motions stepped with physics: it advances once per step, also when a frame runs
// several steps.
double StepClock();
// clamp01(elapsed / duration); a duration of zero or less (or not a number) is already over.
float Progress(double elapsed, double duration);
// clamp01 that reads NaN as 0.
float Clamp01(float value);
// The first entry of `eulers` whose every angle lies strictly within `threshold` degrees of the
// transform's local Euler angles; -1 when none does.
int FindSnap(const std::vector<engine::vec3>& eulers, const engine::Transform& transform, float threshold);

}  // namespace devices
}  // namespace game
