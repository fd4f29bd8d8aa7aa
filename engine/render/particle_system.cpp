/*
 * Simulates particles on the CPU: emission adds them to one array, and each update ages, moves and
 * removes them there. Play, Stop and the duration control the emission clock only, while living
 * particles are simulated whether or not the system is playing. Timed bursts, the steady rate and
 * Emit all create particles through Spawn, which enforces the limit.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/reflect/enum_names.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/render_system.h"

namespace engine {

void ParticleBurst::Describe(TypeBuilder<ParticleBurst>& type) {
    type.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
    RegisterEnum<ParticleShape>({{"Point", ParticleShape::Point},
                                 {"Sphere", ParticleShape::Sphere},
                                 {"Cone", ParticleShape::Cone}});
    type.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("worldSpace", &ParticleSystem::worldSpace)
        .Field("additive", &ParticleSystem::additive)
        .Method("Play", &ParticleSystem::Play)
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::OnCreate() {
    // Clamping first matters: a negative limit cast to size_t would ask for an enormous
    // reservation. Reserving the full limit means spawning up to it does not reallocate.
    maxParticles = std::clamp(maxParticles, 0, 100000);
    particles.reserve(static_cast<size_t>(maxParticles));
}

void ParticleSystem::OnEnable() {
    RenderSystem::Register(*this);
    // Runs on every enable, not just the first, and OnDisable has cleared the old particles by
    // then.
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    RenderSystem::Unregister(*this);
    playing = false;
    particles.clear();
}

void ParticleSystem::Play() {
    // A call while already running is ignored, so it does not restart the clock. Otherwise the
    // clock, the emission remainder and the burst cursor start over, but living particles stay.
    if (playing && emitting) return;
    playing = true;
    emitting = true;
    time = 0;
    emitDebt = 0;
    nextBurst = 0;
}

// Without the clearing behaviour, particles already in the air live out their time.
void ParticleSystem::Stop(ParticleStopBehavior behavior) {
    emitting = false;
    playing = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles.clear();
}

void ParticleSystem::Clear() { particles.clear(); }

void ParticleSystem::Emit(int count) { Spawn(count); }

void ParticleSystem::Spawn(int count) {
    // In world space the object's pose is baked in at birth, so moving the object later leaves
    // these particles behind. Otherwise they are stored relative to the object.
    const vec3 origin = worldSpace ? transform.Position() : vec3(0);
    const quat rotation = worldSpace ? transform.Rotation() : kIdentityRotation;
    // Whatever exceeds the limit is dropped, not queued; a zero or negative count spawns nothing.
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        vec3 dir{0, 0, 1};
        vec3 offset{0};
        switch (shape) {
            case ParticleShape::Point: dir = Random::OnUnitSphere(); break;
            case ParticleShape::Sphere:
                dir = Random::OnUnitSphere();
                // The offset lies along the flight direction, so particles leave the centre
                // outwards. A uniform radius makes them denser near the middle.
                offset = dir * shapeRadius * Random::Value();
                break;
            case ParticleShape::Cone: {
                // The square root spreads directions roughly evenly over the cone's cross-section
                // instead of crowding its axis. With coneAngle 30, a random value of 0.25 gives 15
                // degrees, so a quarter of the particles fall within half the angle.
                const float a = glm::radians(coneAngle) * std::sqrt(Random::Value());
                const float spin = Random::Range(0.0f, 6.2831853f);
                dir = {std::sin(a) * std::cos(spin), std::sin(a) * std::sin(spin), std::cos(a)};
                const vec2 disc = Random::InsideUnitCircle() * shapeRadius;
                offset = {disc.x, disc.y, 0};
                break;
            }
        }
        Particle p;
        p.position = origin + rotation * offset;
        p.velocity = rotation * dir * Random::Range(startSpeed.x, startSpeed.y);
        p.age = 0;
        p.lifetime = std::max(0.01f, Random::Range(startLifetime.x, startLifetime.y));
        p.size = Random::Range(startSize.x, startSize.y);
        particles.push_back(p);
    }
}

void ParticleSystem::OnUpdate() {
    const float dt = Time::DeltaTime();
    if (playing) {
        const float before = time;
        time += dt;
        // Stops at the first burst that is not due yet, so the list must be in ascending order of
        // time.
        while (nextBurst < bursts.size() && bursts[nextBurst].time <= time) {
            if (bursts[nextBurst].time >= before || before == 0) Spawn(bursts[nextBurst].count);
            ++nextBurst;
        }
        if (emitting && emissionRate > 0) {
            // Carries the fractional particle between frames. At rate 50 and dt 0.016 the debt is
            // 0.8 and nothing spawns; the next frame reaches 1.6, spawns one and keeps 0.6.
            emitDebt += emissionRate * dt;
            const int n = static_cast<int>(emitDebt);
            emitDebt -= static_cast<float>(n);
            Spawn(n);
        }
        if (time >= duration) {
            if (looping) {
                // Keeps the overshoot: with duration 2, a time of 2.1 becomes 0.1. The lower bound
                // avoids fmod by zero, which gives NaN.
                time = std::fmod(time, std::max(duration, 1e-3f));
                nextBurst = 0;
            } else {
                emitting = false;
                playing = false;
            }
        }
    }
    const vec3 gravity = vec3(0, -9.81f, 0) * gravityModifier;
    // Particles spawned above are already in the array, so they age and move in this same update.
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Removal overwrites the dead particle with the last one, which avoids shifting the
            // array but changes its order. The index stays put so the moved particle is updated
            // too.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the new speed applies at once: from rest with dt
        // 0.1 and modifier 1, it becomes -0.981 and the particle drops 0.0981.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

}  // namespace engine
