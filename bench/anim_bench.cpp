/*
 * Measures what a world frame costs when many animators blend two clips and switch states. The
 * benchmark writes its clips and controller to a temporary folder, loads them through the asset
 * database, builds the objects and lets them settle before the timed loop. It reports allocations
 * per frame beside the time per animator.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/alloc_counter.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include <cmath>

namespace {
// The temporary stream closes at the end of the statement, so the file is complete before anything
// loads it.
void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

void BM_Animators(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "vv_anim_bench";
    Write(root / "data/anim/a.json", R"({ "type": "AnimationClip", "length": 1, "loop": true, "tracks": [
        { "property": "position.x", "keys": [[0,0],[0.5,1],[1,0]] }, { "property": "rotation.y", "keys": [[0,0],[1,90]] },
        { "path": "Arm", "property": "rotation.z", "keys": [[0,0],[0.5,30],[1,0]] } ], "events": [ { "time": 0.5, "method": "Foot" } ] })");
    Write(root / "data/anim/b.json", R"({ "type": "AnimationClip", "length": 0.7, "loop": true, "tracks": [
        { "property": "position.x", "keys": [[0,0],[0.35,2],[0.7,0]] }, { "property": "rotation.y", "keys": [[0,0],[0.7,180]] },
        { "path": "Arm", "property": "rotation.z", "keys": [[0,0],[0.35,60],[0.7,0]] } ] })");
    Write(root / "data/anim/c.json", R"({ "type": "AnimatorController",
        "parameters": [ { "name": "Move Blend", "type": "Float" }, { "name": "Busy", "type": "Bool" } ],
        "states": [ { "name": "Move", "blend": { "parameter": "Move Blend", "motions": [ { "threshold": 0, "clip": "@data/anim/a.json" }, { "threshold": 1, "clip": "@data/anim/b.json" } ] } },
                    { "name": "Work", "clip": "@data/anim/a.json" } ],
        "transitions": [ { "from": "Move", "to": "Work", "conditions": [ { "parameter": "Busy" } ], "duration": 0.3 },
                         { "from": "Work", "to": "Move", "conditions": [ { "parameter": "Busy", "mode": "False" } ], "duration": 0.3 } ] })");
    engine::AssetDatabase::Instance().SetRoot(root);
    auto* controller = engine::AssetDatabase::Instance().Load<engine::AnimatorController>("data/anim/c.json");
    engine::World world;
    std::vector<engine::Animator*> animators;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& o = world.CreateObject("Hero");
        // The child's name matches the "Arm" path in the clips, giving their third track something
        // to move.
        world.CreateObject("Arm", &o);
        auto* a = o.AddComponent<engine::Animator>();
        a->controller = controller;
        animators.push_back(a);
    }
    // Drops log lines so that printing them does not enter the timing; an empty sink is set again
    // at the end.
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    // Hashed once, outside the timed loop.
    const int blend = engine::Animator::StringToHash("Move Blend");
    // Two seconds of play before the count is read, which keeps first-frame set-up out of the
    // result.
    for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60);
    int frame = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < n; ++i) {
            // Stays between 0 and 1, the two blend thresholds, with each animator at its own
            // phase.
            animators[static_cast<size_t>(i)]->SetFloat(blend, 0.5f + 0.5f * std::sin(frame * 0.01f + i));
            // Each animator has its turn once in 90 frames, and its value alternates: number 5
            // gets false at frame 5 and true at frame 95. With 1000 animators about 11 switch per
            // frame, and a 0.3 s transition (18 frames) is over before the next switch.
            if (frame % 90 == i % 90) animators[static_cast<size_t>(i)]->SetBool("Busy", (frame / 90 + i) % 2 == 0);
        }
        world.Frame(1.0f / 60);
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    // The inverted rate is time per animator and frame: 1000 animators in a 500 microsecond frame
    // give 500 ns.
    state.counters["ns/animator"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::Log::SetSink({});
}
BENCHMARK(BM_Animators)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
