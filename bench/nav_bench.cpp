// Navigation costs: baking a 100 x 100 m level with 200 obstacles, and one frame of a crowd of
// 50 agents crossing it. Heap allocations are counted through operator new and through
// Detour's own allocator (installed below).
#include <DetourAlloc.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/nav/nav_walkable.h"
#include "engine/physics/collider.h"

namespace {

// Counts allocations only, not frees. It is atomic so that calls from several threads are not
// lost, and relaxed order is enough because no other data depends on it.
std::atomic<uint64_t> detourCount{0};

// Uses malloc rather than operator new, so Detour's blocks are not counted a second time in the
// general allocation counter. The lifetime hint is ignored.
void* DetourAlloc(size_t size, dtAllocHint) {
    detourCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
// Must stay the counterpart of the malloc above.
void DetourFree(void* block) { std::free(block); }

// The initializer runs during static initialization, before main starts any benchmark, so the
// navigation blocks of both benchmarks are taken and released through the same pair of functions.
[[maybe_unused]] const bool detourHooked = [] {
    dtAllocSetCustom(&DetourAlloc, &DetourFree);
    return true;
}();

using engine::vec3;

// A 100 x 100 m floor centred on the origin with 200 crates and walls of 1-6 m on it, all under
// one walkable root, and a surface on that root.
struct Level {
    // Member order matters: the navigation system is built on the world, so it must be constructed
    // after it and destroyed before it.
    engine::World world;
    engine::NavSystem nav{world};
    engine::NavMeshSurface* surface = nullptr;

    Level() {
        engine::SceneObject& root = world.CreateObject("Level");
        root.AddComponent<engine::NavWalkable>();
        engine::SceneObject& floor = world.CreateObject("Floor", &root);
        // The floor is 1 m thick and centred at -0.5, which puts its top at height 0, where the
        // crates stand and the sample points are taken.
        floor.transform.SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
        // The fixed seed repeats the same number sequence on each run, so bake times are
        // comparable.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-46.0f, 46.0f), size(1.0f, 6.0f), turn(0.0f, 180.0f);
        for (int i = 0; i < 200; ++i) {
            engine::SceneObject& crate = world.CreateObject("Crate", &root);
            // Heights are halved to 0.5-3 m. The centre is raised by half the height, so a crate 2
            // m high sits at y 1 and rests on the floor.
            const vec3 s(size(random), size(random) * 0.5f, size(random));
            crate.transform.SetPosition({place(random), s.y * 0.5f, place(random)});
            crate.transform.SetRotation(engine::AngleAxis(turn(random), engine::axis::Up));
            crate.AddComponent<engine::BoxCollider>()->SetSize(s);
        }
        surface = root.AddComponent<engine::NavMeshSurface>();
        // The bake comes after all the obstacles are in place. The crowd benchmark samples the
        // mesh right after construction and needs it ready.
        nav.EnsureBaked();
    }
};

void BM_NavBake100mLevel200Obstacles(benchmark::State& state) {
    Level level;
    const uint64_t detourBefore = detourCount.load();
    // Each iteration bakes the same unchanged level again in full.
    for (auto _ : state) level.surface->Bake();
    state.counters["detour_allocs_per_bake"] =
        static_cast<double>(detourCount.load() - detourBefore) / static_cast<double>(state.iterations());
    const auto& stats = level.surface->LastBakeStats();
    state.counters["tiles"] = stats.tiles;
    state.counters["polygons"] = stats.polygons;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_NavBake100mLevel200Obstacles)->Unit(benchmark::kMillisecond);

// 50 agents, each sent to a random walkable point and to a new one whenever it arrives.
void BM_NavCrowd50AgentsFrame(benchmark::State& state) {
    Level level;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-45.0f, 45.0f);
    // Draws random points until one has the mesh within 1 m, and returns the point on the mesh.
    // Without a baked mesh it would never return.
    auto walkable = [&] {
        for (;;)
            if (auto p = engine::NavMesh::SamplePosition({place(random), 0, place(random)}, 1.0f)) return *p;
    };
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        engine::SceneObject& o = level.world.CreateObject("Agent");
        o.transform.SetPosition(walkable());
        auto* a = o.AddComponent<engine::NavMeshAgent>();
        a->stoppingDistance = 0.3f;
        a->SetDestination(walkable());
        agents.push_back(a);
    }
    // Precomputed targets so the measured loop draws no samples of its own.
    std::vector<vec3> targets;
    // The measured loop takes these in turn and starts over after 512.
    for (int i = 0; i < 512; ++i) targets.push_back(walkable());
    size_t next = 0;
    // An agent counts as arrived when no path is pending, it is within its stopping distance of
    // 0.3 and it has either dropped its path or come to rest. The result is the number of agents
    // sent on.
    auto retarget = [&] {
        int sent = 0;
        for (auto* a : agents)
            if (!a->PathPending() && a->RemainingDistance() <= a->stoppingDistance &&
                (!a->HasPath() || a->Velocity() == vec3(0))) {
                a->SetDestination(targets[next++ % targets.size()]);
                ++sent;
            }
        return sent;
    };
    const float dt = 1.0f / 60.0f;
    // Two seconds of warm-up get the crowd moving and its buffers grown, with new targets handed
    // out as in the measured loop.
    for (int i = 0; i < 120; ++i) {
        level.world.Frame(dt);
        retarget();
    }
    const uint64_t allocsBefore = bench::AllocationCount(), detourBefore = detourCount.load();
    uint64_t frames = 0, sent = 0;
    for (auto _ : state) {
        level.world.Frame(dt);
        // Sending agents on is part of the measured time, and the reported rate shows how much
        // path finding the frames contained.
        sent += static_cast<uint64_t>(retarget());
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocsBefore) / static_cast<double>(frames);
    state.counters["detour_allocs_per_frame"] =
        static_cast<double>(detourCount.load() - detourBefore) / static_cast<double>(frames);
    state.counters["new_destinations_per_frame"] = static_cast<double>(sent) / static_cast<double>(frames);
    state.counters["agents_on_mesh"] = level.nav.CrowdAgentCount();
}
BENCHMARK(BM_NavCrowd50AgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
