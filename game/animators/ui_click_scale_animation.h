#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace game {

// The pop of a button when it is pressed: out to the target scale and back in the given time.
class UIClickScaleAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<UIClickScaleAnimation>& type);

    engine::vec3 targetScale{1.15f};  // designer-set
    float duration = 0.2f;            // designer-set, seconds

    void Animate();

protected:
    void OnStart() override;

private:
    engine::Routine Popping();
    engine::Routine Scaling(engine::vec3 from, engine::vec3 to, float time);
    engine::vec3 initialScale{1};
    bool started = false;
    engine::RoutineHandle popping;
};

}  // namespace game
