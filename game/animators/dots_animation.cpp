/*
 * Adds one dot at a time to a text and clears it when full, from a routine that runs between
 * enable and disable.
 */
#include "game/animators/dots_animation.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_text.h"

namespace game {

void DotsAnimation::Describe(engine::TypeBuilder<DotsAnimation>& type) {
    type.Field("dotsText", &DotsAnimation::dotsText)
        .Field("speed", &DotsAnimation::speed)
        .Field("dotsCount", &DotsAnimation::dotsCount);
}

void DotsAnimation::OnEnable() {
    if (engine::UIText* text = dotsText.Get()) text->SetText("");
    curDots = 0;
    // Ends any earlier run first, so two routines do not add dots to the same text.
    StopRoutine(stepping);
    if (sceneObject.ActiveInHierarchy()) stepping = StartRoutine(Stepping());
}

void DotsAnimation::OnDisable() { StopRoutine(stepping); }

void DotsAnimation::Step() {
    engine::UIText* text = dotsText.Get();
    // With dotsCount at 3 the count goes 1, 2, 3, 0, a cycle of four steps. The count advances
    // even when the text is gone.
    if (curDots < dotsCount) {
        ++curDots;
        if (text) text->SetText(text->Text() + ".");
    } else {
        curDots = 0;
        if (text) text->SetText("");
    }
}

engine::Routine DotsAnimation::Stepping() {
    for (;;) {
        // Stepping comes before waiting, so the first dot does not have to sit out a delay.
        Step();
        co_await engine::Wait(speed);
    }
}

}  // namespace game
