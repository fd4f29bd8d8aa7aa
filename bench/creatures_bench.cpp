// Creatures at work on the snow level's walkable surface: 50 of them patrolling (fixed and random),
// fleeing from the player and following the player, who walks a loop through them. Reports the
// median frame with and without the creatures, the difference (navigation and creature logic,
// their sensors' physics included) and heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/object_builder.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "game/creatures/ai_controller.h"
#include "game/player/rigid_player_controller.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Measures the same level twice in one world, first without creatures and then with them, and
// reports the difference. SnowLevel sets up a temporary asset root, loads the scene and clears out
// its AI_Controller objects; its Frame method moves the player and steps the world in every phase.
// After the baseline, Herd produces zones and creatures as JSON text, Spawn turns that into live
// objects, and a long warm-up precedes the counted loop. The baseline has to be taken before
// Spawn, since the creatures are not removed again.
constexpr int kCreatures = 50;
constexpr float kDt = 1.0f / 60.0f;

// Formats a ground position as a JSON array with y fixed at 0: V(2, 5) gives [2.000000, 0,
// 5.000000].
std::string V(float x, float z) { return "[" + std::to_string(x) + ", 0, " + std::to_string(z) + "]"; }

// One creature of the given make, like the shipped ones: a body the waiting points see, a
// sensor, and with `animated` a model whose animator blends "Move Blend".
std::string Creature(int i, float x, float z, const std::string& idle, const std::string& alert, bool animated) {
    const std::string id = "b" + std::to_string(i);
    // Stays empty for a creature without a model. The animated text carries its own trailing
    // comma, so the children list is valid JSON either way.
    std::string model;
    if (animated)
        model = R"({ "id": "m", "name": "Model", "components": [
            { "type": "Animator", "controller": "@data/anim/creatures/penguin.json" } ] },)";
    // The idle and alert names are pasted in unescaped, so they must be plain movement names such
    // as Flee. The zone references point at the ids walk, roam and run, which Herd defines in the
    // same list.
    return R"({ "id": ")" + id + R"(", "name": "Bench Creature", "layer": "Creatures", "position": )" + V(x, z) +
           R"(, "components": [
          { "type": "NavMeshAgent", "radius": 0.3, "height": 0.9, "speed": 2.5, "acceleration": 10, "angularSpeed": 360,
            "stoppingDistance": 0.15 },
          { "type": "RigidBody", "isKinematic": true, "useGravity": false },
          { "type": "SphereCollider", "radius": 0.3, "center": [0, 0.4, 0] },
          { "type": "AI_Navigation", "idleMovement": ")" + idle + R"(", "alertMovement": ")" + alert + R"(",
            "fixedPatrol": { "patrolZone": "#walk:FixedPatrolZone", "patrolWaitTime": 1, "movementSpeed": 1.5 },
            "randomPatrol": { "patrolZone": "#roam:RandomPatrolZone", "patrolWaitTime": 1, "movementSpeed": 1.5,
                              "maxSearchRange": 4 },
            "fleeBehaviour": { "fleeZone": "#run:FleeNavZone", "movementSpeed": 4, "fleeMaxDistance": 4,
                               "raycastCeilingOffset": 1 },
            "followPlayerBehaviour": { "stoppingDistance": [0.6, 2.4], "movementSpeed": 4, "raycastCeilingOffset": 1 } },
          { "type": "AI_Controller", "states": { "returnToIdleTime": 1.5 }, "movementBlendTime": 0.3,
            "visionLayers": ["Player", "Ground", "Props"] } ],
        "children": [ )" + model + R"(
          { "name": "Sensor", "layer": "Sensors", "components": [
            { "type": "SphereCollider", "isTrigger": true, "radius": 2.5, "center": [0, 0.4, 0] },
            { "type": "ProximitySensor", "layers": ["Player"], "alertSensorRadius": 5 } ] } ] })";
}

// The zones over the strip and the annex, and 50 creatures: 10 on a fixed patrol and 25 on a
// random one that flee, and 15 on a random patrol that follow.
std::string Herd(bool animated) {
    std::string objects = R"([
      { "id": "walk", "name": "Walk", "components": [ { "type": "FixedPatrolZone" } ], "children": [
        { "name": "A", "position": [14, 0, -4] }, { "name": "B", "position": [28, 0, -4] },
        { "name": "C", "position": [28, 0, 8] }, { "name": "D", "position": [14, 0, 8] } ] },
      { "id": "roam", "name": "Roam", "position": [14, 0, 4], "components": [
        { "type": "RandomPatrolZone", "zoneRange": 12, "raycastCeilingOffset": 1 } ] },
      { "id": "run", "name": "Run", "position": [14, 0, 4], "components": [
        { "type": "FleeNavZone", "zoneRange": 16, "raycastCeilingOffset": 1 } ] })";
    // The fixed seed gives the plain and the animated benchmark the same starting positions, so
    // their results differ by the model and not by the layout.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(2, 26), z(-4, 12);
    for (int i = 0; i < kCreatures; ++i) {
        // The two thresholds overlap to make three groups: creature 9 is FixedPatrol with Flee,
        // creature 34 is RandomPatrol with Flee, and creature 35 is RandomPatrol with
        // FollowPlayer.
        const char* idle = i < 10 ? "FixedPatrol" : "RandomPatrol";
        const char* alert = i < 35 ? "Flee" : "FollowPlayer";
        // A leading comma is right even for the first creature, because the three zones already
        // precede it in the array.
        objects += "," + Creature(i, x(random), z(random), idle, alert, animated);
    }
    return objects + "]";
}

// Holds the host together with pointers borrowed from its world: world, player and creatures are
// all invalid once the host is reset. The walked distance carries over between phases, so the
// player continues the loop instead of jumping back to its start.
struct SnowLevel {
    fs::path dir;
    std::unique_ptr<engine::EngineHost> host;
    engine::World* world = nullptr;
    game::RigidPlayerController* player = nullptr;
    std::vector<game::AI_Controller*> creatures;
    float walked = 0;

    SnowLevel() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("vv-creatures-bench-" + std::to_string(rd()));
        fs::create_directories(dir);
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* sub : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / sub, dir / sub);
        fs::copy_file(real / "project.json", dir / "project.json");
        engine::AssetDatabase::Instance().SetRoot(dir);
        engine::ProjectSettings::Load();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::Random::Seed(7);
        engine::HostOptions options;
        options.render = options.ui = options.input = options.audio = false;
        host = engine::EngineHost::Create(options);
        world = &host->GetWorld();
        host->Scenes().LoadSceneFile("scenes/snow.json");
        world->Frame(kDt);
        // The load result is not tested here; the benchmark checks this pointer for null to decide
        // whether the level is usable.
        player = game::RigidPlayerController::Instance.Get();
        // Only the bench's own creatures.
        std::vector<game::AI_Controller*> shipped;
        world->FindAllOfType(shipped, true);
        for (game::AI_Controller* c : shipped) world->Destroy(&c->sceneObject);
        // A frame runs between the Destroy calls and the later search in Spawn, which should pick
        // up the bench's creatures alone.
        world->Frame(kDt);
    }
    ~SnowLevel() {
        // The host is torn down first, while the store and asset root it ran with are still
        // installed.
        host.reset();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
        std::error_code ec;
        // Each link is removed by itself, which leaves its target directory untouched, before the
        // temporary directory is deleted.
        for (const char* sub : {"templates", "data", "audio", "sprites", "fonts", "scenes"}) fs::remove(dir / sub, ec);
        fs::remove_all(dir, ec);
    }
    // Takes the text of a JSON array; malformed text makes json::parse throw. The list is built as
    // a whole and finished before its roots are activated, and pending starts run here instead of
    // waiting for the next frame. The creature search comes last, and Alert relies on its result.
    void Spawn(const std::string& objects) {
        const json doc = json::parse(objects);
        engine::ObjectBuilder builder(*world, "bench_herd.json");
        std::vector<engine::SceneObject*> roots = builder.BuildList(doc, nullptr, nullptr);
        builder.Finish();
        world->Activate(roots);
        world->StartPending();
        world->FindAllOfType(creatures);
    }
    // The player walks a loop through the strip and the annex at 4 m/s, so creatures keep
    // noticing it, running off or tagging along, and calming down behind it.
    void Frame() {
        // Each frame adds about 0.067 to the distance and a tenth of that to the angle, or 0.4
        // radians per simulated second. One lap therefore takes about 15.7 s, or 942 frames, over
        // an ellipse from x 3 to 23 and z -3 to 11.
        walked += 4.0f * kDt;
        const float a = walked / 10.0f;
        player->transform.SetPosition({13 + 10 * std::cos(a), 1.1f, 4 + 7 * std::sin(a)});
        // The position is set directly, so velocity is cleared each frame to keep the body from
        // carrying motion of its own into the step.
        if (engine::RigidBody* body = player->Body()) body->SetVelocity(engine::vec3(0));
        world->Frame(kDt);
    }
    // Needs at least one frame, because the middle element is read without an empty check. The
    // scratch vector is cleared first and left sorted; reusing it keeps its reserved capacity. The
    // timing includes moving the player, as the later loop's does.
    double MedianFrame(int frames, std::vector<double>& scratch) {
        scratch.clear();
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Frame();
            scratch.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(scratch.begin(), scratch.end());
        return scratch[scratch.size() / 2];
    }
    // Counts the creatures in the Alert state at this moment. It follows the pointers stored by
    // Spawn, so those creatures must still be alive.
    int Alert() const {
        return static_cast<int>(std::count_if(creatures.begin(), creatures.end(), [](const game::AI_Controller* c) {
            return c->states.CurrentAwarnessState() == game::AwarnessState::Alert;
        }));
    }
};

// Shared body of both benchmarks; the flag only changes what Herd produces. The level sits in an
// inner block, so a completed run tears it down before the log sink is reset.
void CreaturesOnTheSnowLevel(benchmark::State& state, bool animated) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        SnowLevel level;
        if (!level.player) {
            state.SkipWithError("the snow level did not load");
            return;
        }
        std::vector<double> scratch;
        // Room for 16384 samples is reserved up front, enough for the 1200 baseline and 3000
        // measured frames, so storing a sample does not allocate during the count.
        scratch.reserve(1 << 14);
        for (int i = 0; i < 120; ++i) level.Frame();
        const double without = level.MedianFrame(1200, scratch);

        level.Spawn(Herd(animated));
        // Warm: every kind of leg walked, crowd and routine tables at their peak.
        for (int i = 0; i < 60 * 90; ++i) level.Frame();

        // Clearing drops the baseline samples but keeps the capacity, which the loop uses as its
        // limit.
        scratch.clear();
        int alertFrames = 0, alertTotal = 0;
        const uint64_t news = bench::AllocationCount(), bullets = bench::BulletAllocationCount();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            level.Frame();
            const auto end = std::chrono::steady_clock::now();
            if (scratch.size() < scratch.capacity())
                scratch.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            // Alert states are sampled on every 30th frame, after the stopwatch has stopped: 3000
            // frames give 100 samples.
            if (++alertFrames % 30 == 0) alertTotal += level.Alert();
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - news) / n;
        state.counters["bullet_heap_allocs_per_frame"] =
            static_cast<double>(bench::BulletAllocationCount() - bullets) / n;
        std::sort(scratch.begin(), scratch.end());
        const double with = scratch.empty() ? 0.0 : scratch[scratch.size() / 2];
        state.counters["frame_median_us"] = with;
        state.counters["level_alone_median_us"] = without;
        // The difference of two medians covers the whole herd: 900 us with and 600 us without
        // would report 300 us, or 6 us per creature.
        state.counters["creatures_us_per_frame"] = with - without;
        // Divides by the number of samples: a total of 2000 over 3000 frames is 2000 / 100, or 20
        // creatures alert on average. Below 30 frames nothing was sampled and the result is 0.
        state.counters["alert_on_average"] = alertFrames >= 30 ? alertTotal / (alertFrames / 30.0) : 0.0;
        state.counters["agents_on_mesh"] = engine::NavSystem::Instance()->CrowdAgentCount();
    }
    engine::Log::SetSink({});
}

void BM_Creatures50OnTheSnowLevel(benchmark::State& state) { CreaturesOnTheSnowLevel(state, false); }
void BM_Creatures50AnimatedOnTheSnowLevel(benchmark::State& state) { CreaturesOnTheSnowLevel(state, true); }

// The fixed count covers 50 simulated seconds, a little over three laps of the player, so
// creatures all round the loop get their turn.
BENCHMARK(BM_Creatures50OnTheSnowLevel)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_Creatures50AnimatedOnTheSnowLevel)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
