#pragma once
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

// Ends the intro scene after a while: marks the intro watched and loads the tutorial level.
class TimedIntroEnd : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TimedIntroEnd>& type);
    float duration = 4;  // designer-set, seconds

    void EndIntro();

protected:
    void OnStart() override;

private:
    engine::Routine Waiting();
    bool ended = false;
};

}  // namespace game
