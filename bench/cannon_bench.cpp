// A cannon round at its busiest: ten bullseye boards up, a seated cannon charging and firing, and
// 20 of the game's cannon balls in flight, swept ahead every physics step. Reports the median
// frame time (logic plus physics) of the same range idle and during the round, what the round
// adds, and heap allocations per frame once the pool has grown.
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
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/minigames/cannon_bullet.h"
#include "game/minigames/cannon_controller.h"
#include "game/minigames/cannon_target.h"
#include "game/minigames/cannon_targets_manager.h"

namespace {

namespace fs = std::filesystem;

// Builds a firing range as scene text, runs it in a hosted world and compares frames before and
// after the round starts. RangeScene writes the text, with Board supplying one target at a time,
// into a temporary asset root and loads it from there. The benchmark samples idle frames first,
// then starts the round and calls KeepBallsFlying ahead of each frame, so landed balls are
// replaced before the stopwatch starts. Ids tie the pieces together: board 3 is b3, its pivot b3p
// and its zone b3z.
std::string Board(int i, float x, float z) {
    const std::string id = "b" + std::to_string(i);
    return R"({ "id": ")" + id + R"(", "name": "Board", "position": [)" + std::to_string(x) + ", 0, " +
           std::to_string(z) + R"(], "rotation": [0, 180, 0], "components": [
        { "type": "BullseyeTarget", "trigger": "#)" + id + R"(z:CustomObjectTypeTrigger", "targetPivotTransform": "#)" +
           id + R"(p", "showAnimationDuration": 0.4, "hideAnimationDuration": 0.35, "showMotionType": "EaseOutBounce" } ],
      "children": [ { "id": ")" + id + R"(p", "name": "Pivot", "children": [
        { "name": "Post", "layer": "Props", "position": [0, 0.6, 0], "components": [
            { "type": "MeshRenderer", "mesh": "cylinder", "size": [0.14, 1.2, 0.14] },
            { "type": "BoxCollider", "size": [0.14, 1.2, 0.14] } ] },
        { "name": "Disc", "position": [0, 1.9, 0], "rotation": [90, 0, 0], "components": [
            { "type": "MeshRenderer", "mesh": "cylinder", "size": [1.4, 0.08, 1.4], "color": "#e0483c" } ] },
        { "id": ")" + id + R"(z", "name": "Zone", "layer": "Targets", "position": [0, 1.9, 0], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [1.4, 1.4, 0.12] },
            { "type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"] } ] } ] } ] })";
}

// Owns the temporary asset root and the host for one run. The asset root and the store are shared
// by the whole process, so the constructor redirects both, and the destructor puts back the source
// assets and a fresh in-memory store. The world pointer is borrowed from the host and dangles once
// the host is reset.
struct RangeScene {
    fs::path dir;
    std::unique_ptr<engine::EngineHost> host;
    engine::World* world = nullptr;

    RangeScene() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("vv-cannon-bench-" + std::to_string(rd()));
        fs::create_directories(dir);
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        // Linking the real folders lets the generated scene sit beside them without writing
        // anything into the source tree.
        for (const char* sub : {"templates", "data", "audio", "sprites", "fonts"})
            fs::create_directory_symlink(real / sub, dir / sub);
        fs::copy_file(real / "project.json", dir / "project.json");
        engine::AssetDatabase::Instance().SetRoot(dir);
        engine::ProjectSettings::Load();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::Store::SetInt(game::SaveKeys::CannonTutorial, 1);
        engine::Random::Seed(11);

        // The ground box is 80 long, centred at z 20 with its top at y 0, so it reaches from z -20
        // to 60, well past the last row of boards at z 20.
        std::string objects = R"(
          { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 20], "components": [
              { "type": "BoxCollider", "size": [80, 1, 80] } ] },
          { "id": "cannon", "name": "Cannon", "components": [ { "type": "CannonController",
              "cannonTransform": "#pivot", "shootMuzzle": "#muzzle", "bulletsPool": { "pooledObject": "CannonBall" },
              "shootingLayers": ["Targets"], "shotsCount": 100000, "shotForce": 26, "shootingFireRate": 1,
              "beforeChargeDelay": 0.5 } ] },
          { "id": "pivot", "name": "Pivot", "parent": "cannon", "position": [0, 1, 0], "rotation": [-10, 0, 0] },
          { "id": "muzzle", "name": "Muzzle", "parent": "pivot", "position": [0, 0, 1.3] },
          { "id": "round", "name": "Round", "components": [ { "type": "CannonTargetsManager", "targets": [)";
        for (int i = 0; i < 10; ++i) objects += std::string(i ? ", " : "") + "\"#b" + std::to_string(i) + ":CannonTarget\"";
        // Boards are given 1000 s of visibility, while the round is stepped for only 60 s (600
        // warm-up and 3000 measured frames at 1/60 s), so they do not time out during the sample.
        objects += R"(], "targetScore": 100000, "roundStartTimer": false, "infiniteRound": true, "autoShowNextTarget": true,
              "maxVisibleTargetsCount": 10, "perShowMaxTargetsCount": 4, "showingTargetChance": 1,
              "delayBeforeTryingToShowNewTarget": 0.05, "targetVisibleDuration": [1000, 1000] } ] })";
        // Boards stand 2 apart in x over three depths: board 0 at x -9, z 14, board 5 at x 1, z 20
        // and board 9 at x 9, z 14.
        for (int i = 0; i < 10; ++i)
            objects += "," + Board(i, -9.0f + 2.0f * static_cast<float>(i), 14.0f + 3.0f * static_cast<float>(i % 3));
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before LoadSceneFile reads it.
        std::ofstream(dir / "bench_scene.json") << R"({ "name": "Range", "objects": [)" + objects + "] }";

        engine::HostOptions options;
        options.render = options.ui = options.input = options.audio = false;
        host = engine::EngineHost::Create(options);
        world = &host->GetWorld();
        host->Scenes().LoadSceneFile("bench_scene.json");
    }

    ~RangeScene() {
        host.reset();
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
        std::error_code ec;
        // Removing a symlink deletes the link and not the directory behind it, so the real assets
        // stay. Errors go to ec because a destructor must not throw.
        for (const char* sub : {"templates", "data", "audio", "sprites", "fonts"}) fs::remove(dir / sub, ec);
        fs::remove_all(dir, ec);
    }
};

// Keeps `count` balls in the air over the boards (lobbed high, so the boards stay up), each
// landing on the ground far behind them.
void KeepBallsFlying(game::Pool& pool, engine::Component& owner, std::vector<game::CannonBullet*>& out, int count) {
    int flying = 0;
    for (game::CannonBullet* b : out) flying += b->IsFlying();
    for (; flying < count; ++flying) {
        // If the pool yields nothing, or an object without a CannonBullet, the top-up stops early
        // with fewer balls than asked for.
        engine::SceneObject* ball = pool.GetOne();
        auto* bullet = ball ? ball->GetComponent<game::CannonBullet>() : nullptr;
        if (!bullet) return;
        // The pool can hand back a ball already in the list; a second entry would count it twice
        // as flying and keep the real total short.
        if (std::find(out.begin(), out.end(), bullet) == out.end()) out.push_back(bullet);
        bullet->Initialize(&pool, &owner);
        ball->transform.SetPosition({engine::Random::Range(-8.0f, 8.0f), 1.5f, 0});
        // A rise of 1.1 for each 1.0 forward launches at about 48 degrees. Normalising leaves the
        // strength entirely to the second argument of Shoot.
        const engine::vec3 dir = glm::normalize(engine::vec3(engine::Random::Range(-0.2f, 0.2f), 1.1f, 1.0f));
        bullet->Shoot(dir, engine::Random::Range(18.0f, 24.0f));
    }
}

// Sorts the caller's vector in place, so frame order is lost. An even count yields the upper of
// the two middle values: 1200 samples give index 600. An empty vector gives 0.
double Median(std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    return frames.empty() ? 0.0 : frames[frames.size() / 2];
}

void BM_CannonRound10Targets20Balls(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        // The scene lives in an inner block so that its teardown finishes while the log is still
        // muted.
        RangeScene scene;
        engine::World& world = *scene.world;
        auto* cannon = world.FindObject("Cannon")->GetComponent<game::CannonController>();
        auto* round = world.FindObject("Round")->GetComponent<game::CannonTargetsManager>();
        if (!cannon || !round) {
            state.SkipWithError("the range did not load");
            return;
        }
        constexpr float dt = 1.0f / 60.0f;
        constexpr int kSample = 1200;
        // The range idle: boards down, nothing flying.
        std::vector<double> idle;
        // Two simulated seconds pass untimed before the 20 s idle sample, which has to come before
        // StartRound because the round is not stopped again.
        for (int i = 0; i < 120; ++i) world.Frame(dt);
        for (int i = 0; i < kSample; ++i) {
            const auto start = std::chrono::steady_clock::now();
            world.Frame(dt);
            idle.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }

        round->StartRound();
        cannon->RechargeCannon();
        cannon->ControlCannon();
        // The lobbed balls come from a pool separate from the cannon's own, so balls_made covers
        // just these.
        game::Pool pool;
        pool.pooledObject = cannon->bulletsPool.pooledObject;
        std::vector<game::CannonBullet*> balls;
        // Warm up: every board up, the pool grown to its peak.
        for (int i = 0; i < 60 * 10; ++i) {
            KeepBallsFlying(pool, *cannon, balls, 20);
            world.Frame(dt);
        }

        std::vector<double> frames;
        // Space for 65536 samples is taken before the allocation count is read; a vector growing
        // inside the loop would show up in allocs_per_frame.
        frames.reserve(1 << 16);
        size_t upFrames = 0;
        const uint64_t news = bench::AllocationCount();
        for (auto _ : state) {
            // Launching stays outside the stopwatch but inside the counted stretch, so its
            // allocations are part of allocs_per_frame.
            KeepBallsFlying(pool, *cannon, balls, 20);
            const auto start = std::chrono::steady_clock::now();
            world.Frame(dt);
            const auto end = std::chrono::steady_clock::now();
            if (frames.size() < frames.capacity())
                frames.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            // Adds 1 when all ten boards are up; 2700 such frames out of 3000 would give a
            // ten_up_share of 0.9.
            upFrames += round->VisibleTargets().size() >= 10;
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - news) / n;
        const double idleMedian = Median(idle), roundMedian = Median(frames);
        state.counters["idle_median_us"] = idleMedian;
        state.counters["round_median_us"] = roundMedian;
        state.counters["round_adds_us"] = roundMedian - idleMedian;
        state.counters["ten_up_share"] = static_cast<double>(upFrames) / n;
        state.counters["balls_made"] = static_cast<double>(pool.CreatedCount());
        // The pool is emptied while the world still exists, as the scene is destroyed at the end
        // of this block.
        pool.Clear();
    }
    engine::Log::SetSink({});
}

BENCHMARK(BM_CannonRound10Targets20Balls)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
