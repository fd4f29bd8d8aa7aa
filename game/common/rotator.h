#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

// Turns its own object about its local axes at a constant rate, per frame or per physics step.
// Switched on and off by enabling the component (an upgrade shop's clock turns only during the
// upgrade effect).
class Rotator : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Rotator>& type);

    engine::vec3 EulerAngles{0.0f};  // designer-set, degrees per second
    bool fixedUpdate = false;        // designer-set: turn in physics steps

    void Invert() { EulerAngles = -EulerAngles; }

protected:
    void OnUpdate() override;
    void OnPhysicsStep() override;
};

}  // namespace game
