#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// The shape of one camera shake: a smooth noise under an attack / sustain / decay envelope.
struct ImpulseShape {
    float attack = 0.05f;     // seconds to reach full strength
    float sustain = 0.1f;     // seconds at full strength
    float decay = 0.5f;       // seconds to fade out
    float amplitude = 0.25f;  // world units of shake per unit of impulse strength
    float frequency = 12.0f;  // shakes per second
    float roll = 1.5f;        // degrees of roll per unit of impulse strength

    static void Describe(TypeBuilder<ImpulseShape>& type);
    float Duration() const { return attack + sustain + decay; }
    float Envelope(float age) const;  // 0..1
};

// What all live impulses add to the shown camera this frame.
struct ImpulseSignal {
    vec3 offset{0};
    float rollDegrees = 0;
};

// One shake under way. The noise is a function of the impulse's age, so it looks the same at
// any frame rate; its phases are drawn from the seeded game random when it starts.
struct CameraImpulse {
    double startTime = 0;
    vec3 velocity{0};
    ImpulseShape shape;
    float phases[8] = {};

    bool IsOver(double now) const { return now - startTime >= shape.Duration(); }
    ImpulseSignal Evaluate(double now) const;
};

// Starts camera shakes. Every camera brain in the world adds the shake of all live impulses to
// the pose it shows.
class ImpulseSource : public Component {
public:
    static void Describe(TypeBuilder<ImpulseSource>& type);

    ImpulseShape shape;               // designer-set
    vec3 defaultVelocity{0, -1, 0};  // designer-set: direction and size of a unit impulse

    void GenerateImpulse(float strength);
    void GenerateImpulseWithVelocity(vec3 velocity);

private:
    bool warnedShape = false;
};

}  // namespace engine
