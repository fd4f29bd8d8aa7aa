/*
 * Times one world frame of a playing timeline and, separately, the placing of the hint arrow for
 * targets off the screen. The timeline case writes a JSON asset to a temporary folder, points the
 * shared asset database at it and builds a stage whose child names match the track paths. It then
 * steps the world at 60 frames a second and counts heap allocations. The arrow case calls a static
 * function with plain numbers, so it needs no world or assets.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/anim/timeline.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/hints/hint_pointer.h"

namespace {

// The temporary stream closes at the end of the statement, so the file is complete before it is
// loaded.
void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A timeline as long as the intro's, with as many tracks: one frame of it.
void BM_TimelineFrame(benchmark::State& state) {
    const auto root = std::filesystem::temp_directory_path() / "vv_guidance_bench";
    std::string tracks;
    // Because 4 and 3 share no factor, the twelve tracks hit twelve different pairs of actor and
    // property. Track 7, for example, drives rotation.y of Actor 3.
    for (int i = 0; i < 12; ++i)
        tracks += std::string(i ? ", " : "") + R"({ "path": "Actor )" + std::to_string(i % 4) +
                  R"(", "property": ")" +
                  (i % 3 == 0   ? "position.x"
                   : i % 3 == 1 ? "rotation.y"
                                : "scale.z") +
                  R"(", "keys": [[0, 0], [2, 1], [5, 3], [11, 0]] })";
    Write(root / "data/timelines/t.json",
          R"({ "type": "Timeline", "length": 11, "tracks": [ )" + tracks + " ] }");
    engine::AssetDatabase::Instance().SetRoot(root);
    engine::World world;
    auto& stage = world.CreateObject("Stage");
    for (int i = 0; i < 4; ++i) world.CreateObject("Actor " + std::to_string(i), &stage);
    auto* player = stage.AddComponent<engine::TimelinePlayer>();
    player->timeline =
        engine::AssetDatabase::Instance().Load<engine::Timeline>("data/timelines/t.json");
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60);
    if (!player->IsPlaying()) {
        state.SkipWithError("the timeline does not play");
        return;
    }
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        // Played again from the start each time it ends, as long as the run lasts.
        if (!player->IsPlaying()) player->Play();
        world.Frame(1.0f / 60);
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - before) /
                                     static_cast<double>(state.iterations());
    engine::Log::SetSink({});
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMicrosecond);

// Where the hint arrow stands, for targets all round the screen and behind the camera.
void BM_HintArrowPlacement(benchmark::State& state) {
    int i = 0;
    float angle = 0;
    engine::vec2 at{0};
    for (auto _ : state) {
        // Steps about one degree per iteration. The ellipse passes outside all four screen
        // corners, so no target is ever on the screen.
        const float a = static_cast<float>(i++ % 360) * 0.01745f;
        const engine::vec3 p{640 + 900 * std::cos(a), 360 + 600 * std::sin(a),
                             (i % 3 == 0) ? -4.0f : 10.0f};
        benchmark::DoNotOptimize(game::HintPointer::PlaceOnEdge(p, {1280, 720}, 100, at, angle));
    }
}
BENCHMARK(BM_HintArrowPlacement);

}  // namespace
