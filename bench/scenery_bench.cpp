// The occlusion fading's per-frame cost: the game's own player and level camera walking round a
// ring of two dozen fadeble buildings (four renderers each), so that buildings keep coming into
// and out of the camera's line of sight and fade in and out; against the same walk with the
// camera's volume switched off. Reports heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "game/camera/fadeble_object.h"
#include "game/player/rigid_player_controller.h"

namespace {

namespace fs = std::filesystem;

// Returns JSON objects that each begin with a comma, so the text can only follow an existing entry
// in the objects array. Each building is a parent carrying the FadebleObject and four children
// that name it by id.
std::string Buildings() {
    std::string out;
    for (int i = 0; i < 24; ++i) {
        // Spaces the buildings 15 degrees apart on a circle of radius 7: number 6 is at a quarter
        // turn, near x = 0 and z = 7. The player's circle of radius 10 runs outside them.
        const float a = 6.2831853f * static_cast<float>(i) / 24.0f;
        const std::string id = "b" + std::to_string(i);
        out += R"(, { "id": ")" + id + R"(", "name": "Building", "position": [)" + std::to_string(7 * std::cos(a)) +
               ", 0, " + std::to_string(7 * std::sin(a)) + R"(], "components": [ { "type": "FadebleObject" } ] },
          { "name": "Walls", "parent": ")" + id + R"(", "layer": "Props", "position": [0, 1.5, 0], "components": [
              { "type": "MeshRenderer", "color": "#c08040" }, { "type": "BoxCollider", "size": [2, 3, 2] } ] },
          { "name": "Roof", "parent": ")" + id + R"(", "position": [0, 3.3, 0], "components": [ { "type": "MeshRenderer" } ] },
          { "name": "Door", "parent": ")" + id + R"(", "position": [0, 0.8, -1], "components": [ { "type": "MeshRenderer" } ] },
          { "name": "Chimney", "parent": ")" + id + R"(", "position": [0.6, 3.8, 0], "components": [ { "type": "MeshRenderer" } ] })";
    }
    return out;
}

// Owns a temporary asset folder and the host running from it. It changes the process-wide asset
// root and store, so only one can be alive at a time.
struct RingScene {
    fs::path dir;
    std::unique_ptr<engine::EngineHost> host;
    engine::World* world = nullptr;

    RingScene() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("vv-scenery-bench-" + std::to_string(rd()));
        fs::create_directories(dir);
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        // Linking the asset folders lets the generated scene file sit beside them without copying
        // them or writing into the source tree.
        for (const char* sub : {"templates", "data", "sprites"}) fs::create_directory_symlink(real / sub, dir / sub);
        fs::copy_file(real / "project.json", dir / "project.json");
        // The root must point at the temporary folder first, since the project settings and the
        // scene are then loaded relative to it.
        engine::AssetDatabase::Instance().SetRoot(dir);
        engine::ProjectSettings::Load();
        engine::Store::Install(engine::SettingsStore::InMemory());
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // LoadSceneFile reads it.
        std::ofstream(dir / "bench_scene.json") << R"({ "name": "Ring", "objects": [
            { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
                { "type": "BoxCollider", "size": [60, 1, 60] } ] },
            { "name": "Level Camera", "template": "LevelCamera" },
            { "name": "Input", "components": [ { "type": "InputManager" } ] },
            { "name": "Level Systems", "template": "LevelSystems" },
            { "name": "Player", "template": "Player", "position": [0, 1.1, 0] })" + Buildings() + "] }";
        engine::HostOptions options;
        options.ui = options.input = options.audio = false;
        host = engine::EngineHost::Create(options);
        world = &host->GetWorld();
        host->Scenes().LoadSceneFile("bench_scene.json");
    }
    ~RingScene() {
        // The host goes first, while its store and asset root are still in place. Both are then
        // reset, so the next benchmark doesn't look in a deleted folder.
        host.reset();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
        std::error_code ec;
        // Removing a link leaves its target alone, so the real assets stay. The error code keeps a
        // failed clean-up from throwing out of the destructor.
        for (const char* sub : {"templates", "data", "sprites"}) fs::remove(dir / sub, ec);
        fs::remove_all(dir, ec);
    }
};

// Both benchmarks run this same walk and differ only in whether the volume is active, so the gap
// between their times is the cost of the fading.
void WalkingRound(benchmark::State& state, bool fading) {
    engine::LogCapture quiet;
    {
        RingScene scene;
        engine::World& world = *scene.world;
        game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
        engine::SceneObject* volume = world.FindObject("Occlusion Volume");
        if (!player || !volume) {
            state.SkipWithError("the ring scene did not load");
            return;
        }
        volume->SetActive(fading);
        float angle = 0;
        int faded = 0;
        // Each step moves 0.01 radians at radius 10, about 0.1 units a frame or 6 a second, and a
        // lap takes about 628 frames.
        auto step = [&] {
            angle += 0.01f;
            player->Body()->Teleport({10 * std::cos(angle), 1.1f, 10 * std::sin(angle)}, player->transform.Rotation());
            world.Frame(1.0f / 60.0f);
        };
        // Runs four simulated seconds, over a third of a lap, before counting, so that first-use
        // allocations are already made.
        for (int i = 0; i < 240; ++i) step();
        const uint64_t before = bench::AllocationCount();
        std::vector<game::FadebleObject*> all;
        all.reserve(64);
        for (auto _ : state) {
            step();
            // Pausing stops the clock but not the allocation counter, so an allocation made while
            // counting faded buildings would still show in allocs/frame. The list is reused for
            // that reason, with room for more than the 24 buildings.
            state.PauseTiming();
            all.clear();
            world.FindAllOfType(all);
            for (auto* f : all) faded += f->IsFaded();
            state.ResumeTiming();
        }
        state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                            benchmark::Counter::kAvgIterations);
        // The average number of faded buildings per frame: 48 seen over 12 frames gives 4. It
        // shows whether the walk really triggers fading.
        state.counters["faded"] = benchmark::Counter(faded, benchmark::Counter::kAvgIterations);
    }
}

void BM_WalkingRoundFadingBuildings(benchmark::State& state) { WalkingRound(state, true); }
void BM_WalkingRoundWithoutTheVolume(benchmark::State& state) { WalkingRound(state, false); }
BENCHMARK(BM_WalkingRoundFadingBuildings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkingRoundWithoutTheVolume)->Unit(benchmark::kMicrosecond);

}  // namespace
