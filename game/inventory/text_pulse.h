#pragma once
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_text.h"

namespace game {

// The pulse of a HUD number or requirement text: linearly from `rest` to `peak` over half of
// `duration`, then back, each leg ending exactly on its end value. Always starts from `rest`.
engine::Routine PulsingText(engine::Ref<engine::UIText> text, engine::vec3 rest, engine::vec3 peak,
                            float duration);

}  // namespace game
