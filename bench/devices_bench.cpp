// The devices' per-frame costs while they are busy: the rope bridge bent under a walking player
// (its curve rewritten and its mesh of some thousands of vertices rebuilt every frame, its deck
// pieces moved), and a lift carrying the player and a dozen piles up and down. Reports heap
// allocations per frame once warm.
#include <benchmark/benchmark.h>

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
#include "engine/core/world.h"
#include "engine/render/deformers.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/settings_store.h"
#include "game/common/custom_trigger.h"
#include "game/devices/platforms.h"

namespace {

namespace fs = std::filesystem;

// Runs a scene from its own scratch project folder, so the generated scene file never lands in the
// real assets. The host owns the world; the world pointer is borrowed from it and must not be used
// after the host is reset.
struct DeviceScene {
    fs::path dir;
    std::unique_ptr<engine::EngineHost> host;
    engine::World* world = nullptr;

    // The argument is a comma-separated run of JSON objects without the enclosing brackets,
    // because it is pasted straight into the scene's "objects" array. A leading or trailing comma
    // in it would break the file.
    explicit DeviceScene(const std::string& objects) {
        std::random_device rd;
        // The random suffix keeps runs apart: creating the links below throws if a link of that
        // name is already there.
        dir = fs::temp_directory_path() / ("vv-devices-bench-" + std::to_string(rd()));
        fs::create_directories(dir);
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* sub : {"templates", "data"}) fs::create_directory_symlink(real / sub, dir / sub);
        fs::copy_file(real / "project.json", dir / "project.json");
        // The asset root, the settings and the store are shared by the whole process, so they are
        // put in place before the host is created. The in-memory store keeps the benchmark from
        // depending on saved progress.
        engine::AssetDatabase::Instance().SetRoot(dir);
        engine::ProjectSettings::Load();
        engine::Store::Install(engine::SettingsStore::InMemory());
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Held in a named variable, it could still have unwritten text when the scene is loaded
        // below.
        std::ofstream(dir / "bench_scene.json") << R"({ "name": "Devices", "objects": [)" + objects + "] }";
        engine::HostOptions options;
        options.ui = options.input = options.audio = false;
        host = engine::EngineHost::Create(options);
        world = &host->GetWorld();
        host->Scenes().LoadSceneFile("bench_scene.json");
    }
    // The host goes first, while the root and the folder it was loaded from still exist. Then the
    // shared store and root are replaced, so the next benchmark does not start on a deleted
    // folder.
    ~DeviceScene() {
        host.reset();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
        std::error_code ec;
        // Removing a symlink takes away the link and leaves its target, so the real templates and
        // data stay. The error_code overloads report failures without throwing, which matters in a
        // destructor.
        for (const char* sub : {"templates", "data"}) fs::remove(dir / sub, ec);
        fs::remove_all(dir, ec);
    }
};

// Builds the bridge scene. One loop writes both the list of piece references and the piece
// objects, so "#p0" to "#p13" each have a matching id.
std::string Deck() {
    std::string pieces, objects;
    // Each piece is 0.5 wide and the centres are 0.5 apart, from -3.25 to 3.25 (piece 3 is at
    // -1.75), so the deck runs without gaps from -3.5 to 3.5. A change to the count needs a new
    // start offset to stay centred.
    for (int i = 0; i < 14; ++i) {
        // The reference list puts a comma before all but its first entry, while each object starts
        // with one because it follows the bridge in the array.
        pieces += std::string(i ? ", " : "") + "\"#p" + std::to_string(i) + "\"";
        objects += R"(, { "id": "p)" + std::to_string(i) + R"(", "name": "Deck", "parent": "bridge", "layer": "Ground",
            "position": [)" + std::to_string(-3.25f + 0.5f * static_cast<float>(i)) + R"(, -0.1, 0],
            "components": [ { "type": "BoxCollider", "size": [0.5, 0.2, 1.8] } ] })";
    }
    return R"({ "id": "bridge", "name": "Rope Bridge", "position": [0, 3, 0], "components": [
        { "type": "MeshRenderer", "mesh": "data/models/rope_bridge.gltf" },
        { "type": "CurveDeformer", "axis": "X", "maxDeviation": 35 },
        { "type": "BridgeDeck", "deformer": "#bridge:CurveDeformer", "pieces": [)" + pieces + "] } ] }" + objects + R"(,
      { "id": "span", "name": "Span", "position": [0, 4, 0], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [6, 2, 2] }, { "type": "CustomTrigger" } ] },
      { "id": "walker", "name": "Walker", "position": [-3, 4, 0] },
      { "name": "Sag", "components": [ { "type": "BendableBridge", "trigger": "#span:CustomTrigger",
          "mod": "#bridge:CurveDeformer", "characterTransform": "#walker", "smooth": 0.15 } ] })";
}

// A frame of the world with the walker crossing the bridge: the bridge bends, its mesh is
// rebuilt as drawing asks for it and the deck follows.
void BM_RopeBridgeBentUnderAWalker(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        // The library may call this function several times while it looks for an iteration count,
        // and each call builds and warms up its own scene. The inner block destroys the scene
        // before the log sink is put back, so teardown messages are dropped too.
        DeviceScene scene(Deck());
        engine::World& world = *scene.world;
        engine::SceneObject* walker = world.FindObject("Walker");
        engine::SceneObject* bridge = world.FindObject("Rope Bridge");
        auto* span = world.FindObject("Span")->GetComponent<game::CustomTrigger>();
        auto* renderer = bridge ? bridge->GetComponent<engine::MeshRenderer>() : nullptr;
        // The source mesh is checked as well because the vertex count below reads it, and a bridge
        // without a mesh would give a meaninglessly low time.
        if (!walker || !renderer || !renderer->SourceMesh()) {
            state.SkipWithError("the bridge scene did not load");
            return;
        }
        // The walker has no collider, so it cannot enter the span physically. The enter event is
        // raised by hand, once, before the first step.
        span->OnEnter.Invoke(nullptr);
        float x = -3;
        // One step moves the walker 0.05, which is 3 units a second. It goes from -3 to just past
        // 3 in about 120 steps and then jumps back to -3, so the bend never settles.
        auto step = [&] {
            x = x > 3 ? -3 : x + 0.05f;
            walker->transform.SetPosition({x, 4, 0});
            world.Frame(1.0f / 60.0f);
            // Asking for the mesh takes the place of a draw and brings the rebuild into the
            // measured frame. DoNotOptimize keeps the compiler from dropping the unused result.
            benchmark::DoNotOptimize(renderer->Mesh());
        };
        // Four seconds of walking, about two crossings, let buffers reach their working size
        // before the allocation count is read.
        for (int i = 0; i < 240; ++i) step();
        const uint64_t before = bench::AllocationCount();
        for (auto _ : state) step();
        state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                            benchmark::Counter::kAvgIterations);
        state.counters["vertices"] = static_cast<double>(renderer->SourceMesh()->vertices.size());
    }
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_RopeBridgeBentUnderAWalker)->Unit(benchmark::kMicrosecond);

// A lift shuttling by itself with a dozen piles standing on its car: each physics step the car
// moves and its carrier moves what stands on it.
void BM_LiftCarryingTwelvePiles(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        std::string piles;
        // The piles form a grid of four columns and three rows. The integer division picks the
        // row: pile 7 has column 3 and row 1, so it stands at x 0.8, z 0.
        for (int i = 0; i < 12; ++i)
            piles += R"(, { "name": "Pile", "layer": "Resources", "position": [)" + std::to_string(-1.0f + 0.6f * (i % 4)) +
                     R"(, 0.6, )" + std::to_string(-0.6f + 0.6f * static_cast<float>(i / 4)) + R"(], "components": [
                { "type": "SphereCollider", "radius": 0.25 } ] })";
        // The car's top is at 0.15, where the trigger volume begins, and the piles start with
        // their undersides at 0.35. They therefore begin inside the trigger and drop a little onto
        // the car.
        DeviceScene scene(R"(
          { "id": "car", "name": "Car", "layer": "Ground", "components": [
              { "type": "BoxCollider", "size": [3, 0.3, 3] }, { "type": "RigidBody", "isKinematic": true } ] },
          { "id": "deck", "name": "Deck", "parent": "car", "layer": "Triggers", "position": [0, 1.15, 0], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [2.9, 2, 2.9] },
              { "type": "CustomTrigger", "layers": ["Player", "Resources", "Chunks"] },
              { "type": "PassengerCarrier", "trigger": "#deck:CustomTrigger", "platform": "#car" } ] },
          { "id": "low", "name": "Low", "components": [ { "type": "ArrivalStation" } ] },
          { "id": "high", "name": "High", "position": [0, 6, 0], "components": [ { "type": "ArrivalStation" } ] },
          { "name": "Lift", "components": [ { "type": "Elevator", "platform": "#car", "firstStation": "#low:ArrivalStation",
              "secondStation": "#high:ArrivalStation", "autoTravel": true, "delayAtStation": 0.2 } ] })" + piles);
        engine::World& world = *scene.world;
        auto* carrier = world.FindObject("Deck")->GetComponent<game::PassengerCarrier>();
        // Two seconds for the piles to settle and be picked up by the trigger, with the lift
        // already running.
        for (int i = 0; i < 120; ++i) world.Frame(1.0f / 60.0f);
        // The count must be exactly 12, since a lift with fewer passengers would measure cheaper
        // frames under the same name.
        if (!carrier || carrier->PassengerCount() != 12) {
            state.SkipWithError("the piles are not on the lift");
            return;
        }
        const uint64_t before = bench::AllocationCount();
        for (auto _ : state) world.Frame(1.0f / 60.0f);
        state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                            benchmark::Counter::kAvgIterations);
        // Read after the run, so a pile lost on the way shows up as a number below 12.
        state.counters["passengers"] = carrier->PassengerCount();
    }
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_LiftCarryingTwelvePiles)->Unit(benchmark::kMicrosecond);

}  // namespace
