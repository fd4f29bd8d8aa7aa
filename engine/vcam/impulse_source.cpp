/*
 * Turns a request for a shake into a self-contained CameraImpulse and works out what that impulse
 * adds to a camera at a given time. GenerateImpulse scales the default velocity for
 * GenerateImpulseWithVelocity, which checks the numbers, stamps the start time, draws the phases
 * and hands the impulse to the world's brain system. Evaluate depends on nothing but the impulse
 * and the time passed in, so a later edit to the source's shape leaves a running shake alone.
 */
#include "engine/vcam/impulse_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/vcam/camera_brain.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318531f;

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Two detuned sines: smooth, bounded by 1, never quite repeating within a shake.
float Wobble(float cycles, float phaseA, float phaseB) {
    return 0.6f * std::sin(kTwoPi * cycles + phaseA) + 0.4f * std::sin(kTwoPi * 1.618f * cycles + phaseB);
}

// NaN fails the comparison too, so it also ends as 0. `bad` is set but not cleared here, so one
// flag gathers the result of several calls.
float NonNegative(float v, bool& bad) {
    if (v >= 0.0f && std::isfinite(v)) return v;
    bad = true;
    return 0.0f;
}

}  // namespace

void ImpulseShape::Describe(TypeBuilder<ImpulseShape>& type) {
    type.Field("attack", &ImpulseShape::attack)
        .Field("sustain", &ImpulseShape::sustain)
        .Field("decay", &ImpulseShape::decay)
        .Field("amplitude", &ImpulseShape::amplitude)
        .Field("frequency", &ImpulseShape::frequency)
        .Field("roll", &ImpulseShape::roll);
}

// Each stage takes its length off the age before the next is tested. With the default shape, age
// 0.4 leaves 0.35 after the attack and 0.25 after the sustain, half-way through the decay, so the
// result is 0.5. A stage of length 0 fails its `<` test and is skipped, so nothing divides by
// zero.
float ImpulseShape::Envelope(float age) const {
    if (age < 0.0f) return 0.0f;
    if (age < attack) return Smooth(age / attack);
    age -= attack;
    if (age < sustain) return 1.0f;
    age -= sustain;
    if (age < decay) return 1.0f - Smooth(age / decay);
    return 0.0f;
}

ImpulseSignal CameraImpulse::Evaluate(double now) const {
    ImpulseSignal s;
    // Subtracted as doubles before narrowing, so the age stays precise late in a long session.
    const float age = static_cast<float>(now - startTime);
    const float envelope = shape.Envelope(age);
    const float speed = glm::length(velocity);
    // Also keeps a zero speed out of the division below.
    if (envelope <= 0.0f || speed <= 0.0f) return s;
    const float cycles = age * shape.frequency;
    const vec3 along = velocity / speed;
    // Two directions across the impulse for the smaller sideways tremble.
    const vec3 across1 = glm::normalize(glm::cross(along, std::abs(along.y) < 0.9f ? axis::Up : axis::Right));
    // A vertical impulse such as the default (0, -1, 0) is parallel to Up, which would give a zero
    // cross product, so across1 uses Right there.
    const vec3 across2 = glm::cross(along, across1);
    const float scale = envelope * shape.amplitude;
    s.offset = velocity * (scale * Wobble(cycles, phases[0], phases[1])) +
               (across1 * Wobble(cycles, phases[2], phases[3]) +
                across2 * Wobble(cycles, phases[4], phases[5])) *
                   (0.3f * speed * scale);
    s.rollDegrees = envelope * shape.roll * speed * Wobble(cycles, phases[6], phases[7]);
    return s;
}

void ImpulseSource::Describe(TypeBuilder<ImpulseSource>& type) {
    type.Field("shape", &ImpulseSource::shape)
        .Field("defaultVelocity", &ImpulseSource::defaultVelocity)
        .Method("GenerateImpulse", &ImpulseSource::GenerateImpulse);
}

void ImpulseSource::GenerateImpulse(float strength) {
    if (!std::isfinite(strength)) {
        Log::Warning("Impulse source '" + sceneObject.Path() +
                     "' was asked for a shake whose strength is not a number; ignored.");
        return;
    }
    GenerateImpulseWithVelocity(defaultVelocity * strength);
}

void ImpulseSource::GenerateImpulseWithVelocity(vec3 velocity) {
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
        Log::Warning("Impulse source '" + sceneObject.Path() +
                     "' was given a shake velocity that is not a number; ignored.");
        return;
    }
    if (glm::dot(velocity, velocity) <= 0.0f) return;
    CameraImpulse impulse;
    impulse.startTime = Time::Now();
    impulse.velocity = velocity;
    bool bad = false;
    impulse.shape.attack = NonNegative(shape.attack, bad);
    impulse.shape.sustain = NonNegative(shape.sustain, bad);
    impulse.shape.decay = NonNegative(shape.decay, bad);
    impulse.shape.amplitude = NonNegative(shape.amplitude, bad);
    impulse.shape.frequency = NonNegative(shape.frequency, bad);
    // Roll may be negative, which turns the tilt the other way, so it only has to be finite.
    impulse.shape.roll = std::isfinite(shape.roll) ? shape.roll : (bad = true, 0.0f);
    if (bad && !warnedShape) {
        warnedShape = true;
        Log::Warning("Impulse source '" + sceneObject.Path() +
                     "' has shake times, amplitude or frequency below zero or not a number; "
                     "those parts count as 0.");
    }
    // A shake of no length is over the moment it starts; leaving here also draws no random numbers
    // for it.
    if (impulse.shape.Duration() <= 0.0f) return;
    for (float& p : impulse.phases) p = Random::Range(0.0f, kTwoPi);
    CameraBrainSystem::For(GetWorld()).AddImpulse(impulse);
}

}  // namespace engine
