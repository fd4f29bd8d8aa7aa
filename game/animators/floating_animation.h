#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

// Bobs its object up and down about where it was placed (a collectible hovering over its spot,
// a buoy on the water). Copies start at different points of the swing by their placement.
class FloatingAnimation : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FloatingAnimation>& type);

    float amplitude = 0.15f;  // designer-set, metres up and down
    float period = 2;         // designer-set, seconds per swing

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::vec3 rest{0};
    float phase = 0;
    double begin = 0;
};

}  // namespace game
