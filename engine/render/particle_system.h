/*
 * Declares an emitter component: its public tuning fields, playback controls and read-only view of
 * live particles. Playing and emitting are separate flags, so an emitter can count as playing
 * while it emits nothing. RenderSystem::Gather reads the particles and the colour, size and space
 * settings to build one batch of sprites per non-empty emitter.
 */
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class ParticleShape { Point, Sphere, Cone };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0;
    int count = 10;
    static void Describe(TypeBuilder<ParticleBurst>& type);
};

// Emits and simulates simple sprite particles on the CPU. Headless runs simulate too, so
// IsPlaying and the particle count behave as in the window.
class ParticleSystem : public Component {
public:
    static void Describe(TypeBuilder<ParticleSystem>& type);

    float duration = 1;
    bool looping = true;
    bool playOnAwake = true;
    vec2 startLifetime{1, 1};  // [min, max] seconds
    vec2 startSpeed{2, 2};
    vec2 startSize{0.2f, 0.2f};
    Color startColor;
    Color endColor{1, 1, 1, 0};  // colour over life ends here
    // Size is blended linearly over life: a 0.2 particle with multiplier 3 is drawn at 0.4 halfway
    // through.
    float endSizeMultiplier = 1;
    float emissionRate = 10;  // per second while playing
    std::vector<ParticleBurst> bursts;
    float gravityModifier = 0;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.2f;
    float coneAngle = 25;
    int maxParticles = 200;
    // When false, stored positions are local and Gather moves them through the emitter's
    // transform, so they follow it.
    bool worldSpace = true;
    bool additive = false;

    void Play();
    void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return playing; }
    bool IsEmitting() const { return playing && emitting; }
    bool IsAlive() const { return playing || !particles.empty(); }
    int ParticleCount() const { return static_cast<int>(particles.size()); }
    float StartLifetime() const { return startLifetime.y; }
    // Collapses the random range to one value; StartLifetime reads back its upper end.
    void SetStartLifetime(float seconds) { startLifetime = {seconds, seconds}; }

    struct Particle {
        vec3 position;
        vec3 velocity;
        float age;
        // Gather divides age by this, so it must not be zero.
        float lifetime;
        float size;
    };
    const std::vector<Particle>& Particles() const { return particles; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void Spawn(int count);
    std::vector<Particle> particles;
    float time = 0;
    float emitDebt = 0;
    size_t nextBurst = 0;
    bool playing = false;
    bool emitting = false;
};

}  // namespace engine
