#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class UIText;
}

namespace game {

// The dots after a waiting label: one, two, three, none, one ... a step every `speed` seconds.
class DotsAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DotsAnimation>& type);

    engine::Ref<engine::UIText> dotsText;  // designer-set
    float speed = 0.5f;                    // designer-set, seconds per step
    int dotsCount = 3;                     // designer-set

    int CurDots() const { return curDots; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Stepping();
    void Step();
    int curDots = 0;
    engine::RoutineHandle stepping;
};

}  // namespace game
