// Reference physics scene: 1,000 static boxes, 10 rocking kinematic tanks of 30 tumbling chunks,
// 200 trigger volumes each with a kinematic body circling inside, and 100 ray and sphere casts a
// step. Reports median step and frame times and heap allocations per step once warm, counting
// both operator new and Bullet's own allocator.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"

#include "bench/alloc_counter.h"

namespace {

using namespace engine;

constexpr float Dt = 0.02f;
constexpr int StaticLayer = 0, TankLayer = 1, ChunkLayer = 2, MoverLayer = 3, ZoneLayer = 4;

struct Cast {
    glm::vec3 origin, direction;
    bool sphere;
};

// The game's matrix for these layers: chunks tumbling in a tank do not collide with each other
// (the project's "Chunks" layer ignores itself), only with the tank's walls.
PhysicsSettings GameLayerSettings() {
    PhysicsSettings settings;
    settings.SetLayersCollide(ChunkLayer, ChunkLayer, false);
    return settings;
}

// The constructor builds the whole scene, then each frame sets kinematic targets, steps the world
// and casts into the result. Nothing is created or destroyed after construction, so allocations
// counted in the timed loop come from running the scene, not from building it.
struct ReferenceScene {
    PhysicsWorld world{GameLayerSettings()};
    std::vector<BodyId> tanks;
    std::vector<glm::vec3> tankHomes;
    // movers and moverHomes are filled in pairs and must stay index-aligned, because Move adds
    // each mover's circling offset to the home at the same index.
    std::vector<BodyId> movers;
    std::vector<glm::vec3> moverHomes;
    std::vector<Cast> casts;
    std::vector<RaycastHit> hits;
    // Simulated seconds, advanced by Dt in Move and never read from a clock, so the motion depends
    // only on how many frames have run.
    float time = 0.0f;
    int hitCount = 0;

    // With no body the position is a world position and the box stands still. With a body it is an
    // offset from that body, which is why the chunks pass a zero position.
    ColliderId Box(glm::vec3 position, glm::vec3 size, int layer, BodyId body = {}, bool trigger = false) {
        ColliderDesc desc;
        desc.shape = ColliderShape::Box(size);
        desc.pose.position = position;
        desc.layer = layer;
        desc.body = body;
        desc.isTrigger = trigger;
        return world.CreateCollider(desc);
    }

    ReferenceScene() {
        // The fixed seed repeats the layout from run to run. Crates, chunk rotations and casts
        // draw from this one generator in turn, so an extra draw anywhere shifts everything placed
        // after it.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);

        // 500 floor tiles and 500 crates and walls scattered on them.
        for (int x = 0; x < 25; ++x)
            for (int z = 0; z < 20; ++z)
                Box({x * 6.0f, -0.5f, z * 6.0f}, {6, 1, 6}, StaticLayer);
        for (int i = 0; i < 500; ++i) {
            const glm::vec3 size(0.5f + 2.0f * unit(random), 0.5f + 2.0f * unit(random), 0.5f + 2.0f * unit(random));
            // The floor tiles are 1 high and centred at -0.5, so their top is at 0 and half the
            // crate's height rests it there: a crate 2 high is centred at 1. Starting z at 40
            // keeps the crates clear of the tanks at 12 and the trigger volumes, which end near
            // 36.
            Box({unit(random) * 144.0f, size.y * 0.5f, 40.0f + unit(random) * 74.0f}, size, StaticLayer);
        }

        // Tanks: open kinematic boxes of five walls holding loose chunks.
        for (int t = 0; t < 10; ++t) {
            // Tanks stand 12 apart and reach 1.7 to each side, so they never touch, and a centre
            // at 2.5 keeps them off the floor at full tilt.
            const glm::vec3 home(6.0f + 12.0f * static_cast<float>(t), 2.5f, 12.0f);
            BodyDesc tank;
            tank.isKinematic = true;
            tank.pose.position = home;
            const BodyId id = world.CreateBody(tank);
            // Wall positions are offsets from the tank's body. All five colliders share that body,
            // so one MoveRotation call in Move tilts the tank as a whole.
            auto wall = [&](glm::vec3 at, glm::vec3 size) {
                ColliderDesc desc;
                desc.shape = ColliderShape::Box(size);
                desc.pose.position = at;
                desc.layer = TankLayer;
                desc.body = id;
                world.CreateCollider(desc);
            };
            wall({0, -0.1f, 0}, {3, 0.2f, 3});
            wall({-1.6f, 0.8f, 0}, {0.2f, 1.8f, 3.4f});
            wall({1.6f, 0.8f, 0}, {0.2f, 1.8f, 3.4f});
            wall({0, 0.8f, -1.6f}, {3, 1.8f, 0.2f});
            wall({0, 0.8f, 1.6f}, {3, 1.8f, 0.2f});
            tanks.push_back(id);
            tankHomes.push_back(home);
            for (int c = 0; c < 30; ++c) {
                BodyDesc chunk;
                chunk.mass = 0.2f;
                // A grid of 5 columns, 2 rows and 3 layers. Chunk 17 gets column 2, row 1 and
                // layer 1, an offset of (0, 0.65, 0). Layers are 0.35 apart while a cube's
                // diagonal is about 0.43, so turned neighbours can overlap; that is harmless only
                // because the chunk layer ignores itself.
                chunk.pose.position = home + glm::vec3(-1.0f + 0.5f * static_cast<float>(c % 5), 0.3f + 0.35f * static_cast<float>(c / 10),
                                                       -0.6f + 0.6f * static_cast<float>((c / 5) % 2));
                // The axis has a fixed y of 1, so it can't have zero length when normalized.
                chunk.pose.rotation = glm::angleAxis(unit(random) * 6.28f, glm::normalize(glm::vec3(unit(random), 1, unit(random))));
                const BodyId body = world.CreateBody(chunk);
                Box({}, {0.25f, 0.25f, 0.25f}, ChunkLayer, body);
            }
        }

        // Trigger volumes, each with a kinematic body circling inside.
        for (int i = 0; i < 200; ++i) {
            // Twenty volumes to a row and ten rows: number 45 lands at x = 3 + 35 = 38 and z = 22
            // + 3 = 25. The spacing of 7 by 1.5 exceeds the volume size of 2 by 1.2, so neighbours
            // don't overlap.
            const glm::vec3 centre(3.0f + 7.0f * static_cast<float>(i % 20), 1.5f, 22.0f + 1.5f * static_cast<float>(i / 20));
            Box(centre, {2, 1.2f, 1.2f}, ZoneLayer, {}, true);
            BodyDesc mover;
            mover.isKinematic = true;
            mover.pose.position = centre;
            const BodyId id = world.CreateBody(mover);
            ColliderDesc ball;
            ball.shape = ColliderShape::Sphere(0.2f);
            ball.layer = MoverLayer;
            ball.body = id;
            world.CreateCollider(ball);
            movers.push_back(id);
            moverHomes.push_back(centre);
        }

        for (int i = 0; i < 100; ++i) {
            // The remainder by 4 gives, in turn, a ray down, a sphere down, a slanted ray and a
            // slanted sphere.
            const bool sphere = i % 2 == 1;
            const glm::vec3 origin(unit(random) * 144.0f, 1.0f + 6.0f * unit(random), unit(random) * 114.0f);
            const glm::vec3 direction =
                i % 4 < 2 ? glm::vec3(0, -1, 0) : glm::normalize(glm::vec3(unit(random) - 0.5f, -0.2f, unit(random) - 0.5f));
            casts.push_back({origin, direction, sphere});
        }
        hits.reserve(64);
    }

    // Sets targets for the coming step, so it has to run before world.Step. The index added to
    // each angle puts the bodies out of phase, so they don't all move alike.
    void Move() {
        time += Dt;
        for (size_t t = 0; t < tanks.size(); ++t) {
            const float phase = static_cast<float>(t);
            const glm::quat tilt = glm::angleAxis(0.35f * std::sin(time * 2.0f + phase), glm::vec3(1, 0, 0)) *
                                   glm::angleAxis(0.3f * std::cos(time * 1.3f + phase), glm::vec3(0, 0, 1));
            world.MoveRotation(tanks[t], tilt);
        }
        for (size_t m = 0; m < movers.size(); ++m) {
            const float a = time * 3.0f + static_cast<float>(m);
            // The ellipse reaches 0.7 by 0.3; with the ball's 0.2 radius that is 0.9 by 0.5,
            // inside the volume's half size of 1 by 0.6, so a mover on its path never leaves its
            // trigger.
            world.MovePosition(movers[m], moverHomes[m] + glm::vec3(0.7f * std::cos(a), 0.0f, 0.3f * std::sin(a)));
        }
    }

    void Query() {
        for (size_t i = 0; i < casts.size(); ++i) {
            // The last argument follows the remainder by 3 and the kind of cast the remainder by
            // 4, so any 12 casts in a row pair each kind with both values.
            const Cast& c = casts[i];
            const auto hit = c.sphere ? world.SphereCast(c.origin, 0.3f, c.direction, 20.0f, AllPhysicsLayers, i % 3 == 0)
                                      : world.Raycast(c.origin, c.direction, 20.0f, AllPhysicsLayers, i % 3 == 0);
            hitCount += hit.has_value();
        }
    }

    // Used for warming up only. The timed loop repeats these three calls with clock reads between
    // them, so a change to the order here belongs there too.
    void Frame() {
        Move();
        world.Step(Dt);
        Query();
    }
};

// Sorts the caller's samples in place. An even count gives the upper of the two middle values: for
// 1, 2, 3, 4 the result is 3.
double Median(std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void BM_PhysicsReferenceScene(benchmark::State& state) {
    ReferenceScene scene;
    for (int i = 0; i < 300; ++i) scene.Frame();  // settle the chunks and grow every buffer

    std::vector<double> stepTimes, frameTimes;
    // Both lists get their room before the allocation counts are read, so storing samples adds
    // nothing to the figures.
    stepTimes.reserve(1 << 16);
    frameTimes.reserve(1 << 16);
    size_t events = 0;
    const uint64_t news = bench::AllocationCount(), bullets = bench::BulletAllocationCount();
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        scene.Move();
        const auto stepStart = Clock::now();
        scene.world.Step(Dt);
        const auto stepEnd = Clock::now();
        scene.Query();
        const auto end = Clock::now();
        events += scene.world.Events().size();
        // Stops recording at capacity rather than letting the vectors grow, which would be counted
        // as allocations of the step.
        if (stepTimes.size() < stepTimes.capacity()) {
            stepTimes.push_back(std::chrono::duration<double, std::micro>(stepEnd - stepStart).count());
            frameTimes.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(bench::AllocationCount() - news) / steps;
    state.counters["bullet_heap_allocs_per_step"] = static_cast<double>(bench::BulletAllocationCount() - bullets) / steps;
    state.counters["events_per_step"] = static_cast<double>(events) / steps;
    state.counters["step_median_us"] = Median(stepTimes);
    state.counters["frame_median_us"] = Median(frameTimes);
    benchmark::DoNotOptimize(scene.hitCount);
}

// A fixed 1500 iterations cover 30 simulated seconds, so each run measures the same stretch of
// motion.
BENCHMARK(BM_PhysicsReferenceScene)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace
