// The harvest loop at its busiest: the game's own player vacuuming in a field of 300 tufts (with
// their bending, looks and pop-ups), the tank full and 20 delivered chunks in flight. Reports the
// median frame time (logic plus physics) and heap allocations per frame once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/inventory/inventory.h"
#include "game/vacuum/vacuum_collector.h"

namespace {

namespace fs = std::filesystem;

// Writes one tuft as a JSON object without a comma. The ids of its parts all grow from the index:
// tuft 12 is "t12" with the children "t12u", "t12p", "t12m" and "t12b". The index must be unique
// in the scene, or the "#" references of one tuft could reach into another.
std::string Tuft(int i, float x, float z) {
    const std::string id = "t" + std::to_string(i);
    const std::string at = std::to_string(x) + ", 0, " + std::to_string(z);
    return R"({ "id": ")" + id + R"(", "name": "Tuft", "layer": "Resources", "position": [)" + at + R"(],
      "components": [
        { "type": "SphereCollider", "radius": 0.35, "center": [0, 0.3, 0] },
        { "type": "SingleResource", "resourceElement": { "resource": "@data/resources/grass.json", "amount": 3 },
          "rechargeTime": 8, "requiredHarvesterLevel": 1, "resourceGO": "#)" + id + R"(m",
          "resoureceUIESpawnPoint": "#)" + id + R"(p", "resourceCollider": "#)" + id + R"(:SphereCollider",
          "useVibration": true, "vibrationPower": 0.015, "chunksSpawnForce": 0.22, "torque": 0.004 },
        { "type": "Attractable", "bendableObject": "#)" + id + R"(b:BendDeformer", "lookPivot": "#)" + id + R"(u",
          "maxAngle": 55, "resetBendDuration": 0.9, "resetBendMotion": "EaseOutElastic" },
        { "type": "ResourceVisualsHandlerCustom", "resource": "#)" + id + R"(:SingleResource",
          "resourceParts": ["#)" + id + R"(m"], "partsScaleDuration": 0.2, "minPartsScale": 0.45,
          "usePerPartAnimations": true, "useHarvestAnimation": true, "targetHarvestScale": [1.12, 0.9, 1.12],
          "harvestAnimationDuration": 0.2, "restockAnimationDuration": 0.5, "restockMotion": "EaseOutElastic" } ],
      "children": [
        { "id": ")" + id + R"(u", "name": "Up", "rotation": [-90, 0, 0] },
        { "id": ")" + id + R"(p", "name": "Popup Point", "position": [0, 1.3, 0] },
        { "id": ")" + id + R"(m", "name": "Model", "children": [
          { "id": ")" + id + R"(b", "name": "Blade", "position": [0, 0.35, 0], "components": [
            { "type": "MeshRenderer", "mesh": "cone", "size": [0.45, 0.7, 0.45], "color": "#58b84a" },
            { "type": "BendDeformer" } ] } ] } ] })";
}

// Holds the generated field in a scratch project folder and the host that runs it. The world
// pointer is borrowed from the host and lives no longer than it does.
struct HarvestScene {
    fs::path dir;
    std::unique_ptr<engine::EngineHost> host;
    engine::World* world = nullptr;

    // Prepares the folder, the shared engine state, the scene file and the host, in that order,
    // because each step uses what the earlier ones set up.
    HarvestScene() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("vv-harvest-bench-" + std::to_string(rd()));
        fs::create_directories(dir);
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        // The real asset folders are linked rather than copied. The scene refers to templates and
        // data files by their usual paths, and these resolve through the links.
        for (const char* sub : {"templates", "data", "audio", "sprites", "fonts"})
            fs::create_directory_symlink(real / sub, dir / sub);
        fs::copy_file(real / "project.json", dir / "project.json");
        engine::AssetDatabase::Instance().SetRoot(dir);
        engine::ProjectSettings::Load();
        engine::Store::Install(engine::SettingsStore::InMemory());
        // A fixed seed makes the engine's random numbers start the same way on each run, so
        // results can be compared.
        engine::Random::Seed(7);

        // The list ends without a comma, because each tuft added below brings its own in front.
        // The taker is only a named point for the delivered chunks to fly to.
        std::string objects = R"(
          { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
              { "type": "BoxCollider", "size": [60, 1, 60] } ] },
          { "name": "Level Camera", "template": "LevelCamera" },
          { "id": "canvas", "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ] },
          { "id": "stick", "name": "Stick", "parent": "canvas", "components": [ { "type": "RectTransform" },
              { "type": "FixedJoystick", "background": "#ring:RectTransform", "handle": "#knob:RectTransform" } ] },
          { "id": "ring", "name": "Ring", "parent": "stick", "components": [ { "type": "RectTransform" } ] },
          { "id": "knob", "name": "Knob", "parent": "ring", "components": [ { "type": "RectTransform" } ] },
          { "name": "Input", "components": [
              { "type": "InputManager", "joystick": "#stick", "currentMoveInput": "UI_Joystick" } ] },
          { "name": "Upgrades", "components": [ { "type": "VacuumUpgradesManager",
              "upgrades": [ "@data/upgrades/vacuum_1.json", "@data/upgrades/vacuum_2.json" ] } ] },
          { "name": "Level Systems", "template": "LevelSystems" },
          { "id": "taker", "name": "Taker", "position": [0, 1, -6] },
          { "id": "player", "name": "Player", "template": "Player", "position": [0, 1.1, 0] })";
        // 300 tufts on a 0.9 m grid around the player; a dozen are within the nozzle's reach.
        int i = 0;
        // The index runs on across rows, which gives ids t0 to t299. Columns span x -8.55 to 8.55
        // and rows z -5.85 to 6.75. Columns 9 and 10 and rows 6 and 7 lie at -0.45 and 0.45, so
        // the player at the origin stands in the middle of four tufts.
        for (int row = 0; row < 15; ++row)
            for (int col = 0; col < 20; ++col, ++i)
                objects += "," + Tuft(i, -8.55f + 0.9f * static_cast<float>(col), -5.85f + 0.9f * static_cast<float>(row));
        // The unnamed stream is closed when this statement ends, so the whole scene is on disk
        // before the load below.
        std::ofstream(dir / "bench_scene.json") << R"({ "name": "Field", "objects": [)" + objects + "] }";

        engine::HostOptions options;
        // With these four off, the frame is left with game logic and physics. The canvas and
        // joystick are still created as scene objects, because the input manager refers to them.
        options.render = options.ui = options.input = options.audio = false;
        host = engine::EngineHost::Create(options);
        world = &host->GetWorld();
        host->Scenes().LoadSceneFile("bench_scene.json");
    }

    ~HarvestScene() {
        // The host is destroyed before its folder and before the shared store and root are
        // replaced, since it may still use them while shutting down.
        host.reset();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
        std::error_code ec;
        // Only the links are removed here, not what they point to. Keep the list in step with the
        // one in the constructor.
        for (const char* sub : {"templates", "data", "audio", "sprites", "fonts"}) fs::remove(dir / sub, ec);
        fs::remove_all(dir, ec);
    }
};

// Keeps 20 delivered stone chunks in the air toward the taker: stone is never in the tank, so the
// grass chunks there stay and the tank stays full.
void KeepFlightsUp(const game::Resource* stone, engine::SceneObject* taker) {
    // Needs the collector to exist. The loop ends only if every SpitChunk call raises the count,
    // so a chunk that could not be spat out would hang it here.
    game::VacuumCollector* collector = game::VacuumCollector::Instance.Get();
    while (collector->SpittedChunksCount() < collector->maxSpitCount) collector->SpitChunk(stone, taker);
}

void BM_HarvestField300(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        // The singletons below are looked up after this line because they come from objects in the
        // loaded scene.
        HarvestScene scene;
        engine::World& world = *scene.world;
        game::Inventory* inventory = game::Inventory::Instance.Get();
        game::VacuumCollector* collector = game::VacuumCollector::Instance.Get();
        engine::SceneObject* taker = world.FindObject("Taker");
        if (!inventory || !collector || !taker) {
            state.SkipWithError("the harvest scene did not load");
            return;
        }
        // Relies on the order of the inventory's list: entry 1 is used as stone here and entry 0
        // as grass at the end. With fewer than two entries, at() throws.
        const game::Resource* stone = inventory->resources.at(1).GetResource();
        constexpr float dt = 1.0f / 60.0f;
        // Warm up: harvest until the tank is full and every pool has grown to its peak.
        for (int i = 0; i < 60 * 40; ++i) {
            // The warm-up refills the flights before each frame exactly as the measured loop does,
            // so the pools grow under the same load. It lasts 2400 frames, or 40 seconds of game
            // time.
            KeepFlightsUp(stone, taker);
            world.Frame(dt);
        }

        std::vector<double> frames;
        // Reserving room for 65536 samples up front keeps push_back from allocating while
        // allocations are being counted. The capacity check in the loop stops recording rather
        // than let the vector grow.
        frames.reserve(1 << 16);
        size_t fullFrames = 0;
        // Bullet's heap use has its own counter and is reported separately from the general one.
        const uint64_t news = bench::AllocationCount(), bullets = bench::BulletAllocationCount();
        for (auto _ : state) {
            KeepFlightsUp(stone, taker);
            // The clock brackets only the world's frame. The benchmark's own time also includes
            // refilling the flights and the bookkeeping, so the two figures differ slightly.
            const auto start = std::chrono::steady_clock::now();
            world.Frame(dt);
            const auto end = std::chrono::steady_clock::now();
            if (frames.size() < frames.capacity())
                frames.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            // The comparison adds 1 for each frame in which the tank is full.
            fullFrames += collector->ChunksList().size() >= static_cast<size_t>(collector->maxCapacity);
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - news) / n;
        state.counters["bullet_heap_allocs_per_frame"] = static_cast<double>(bench::BulletAllocationCount() - bullets) / n;
        // The allocation counters have already been read, so the sort cannot affect them.
        std::sort(frames.begin(), frames.end());
        // The median is not moved by a few slow frames, as a mean would be. For an even count it
        // takes the upper of the two middle samples: index 1500 of 3000.
        state.counters["frame_median_us"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
        // A share of 1 means the tank was full in every measured frame. A lower value means that
        // part of the run measured ordinary collecting instead.
        state.counters["tank_full_share"] = static_cast<double>(fullFrames) / n;
        state.counters["grass_held"] = inventory->GetResourceAmount(inventory->resources.at(0).GetResource());
    }
    engine::Log::SetSink({});
}

// A fixed count skips the library's search for one, which would rebuild the field and repeat the
// long warm-up. It covers 50 seconds of game time and stays well under the sample limit.
BENCHMARK(BM_HarvestField300)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
