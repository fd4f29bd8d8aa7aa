#pragma once

namespace engine {

// The easing curves of UI show and hide animations.
enum class UIEase {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutElastic, OutBounce,
};

// t in [0, 1] (clamped); 0 gives 0 and 1 gives 1. Back and elastic curves overshoot between.
float Ease(UIEase ease, float t);

}  // namespace engine
