// Travel and mounts in the shipped levels. The first benchmark plays the snow, desert and
// cemetery levels with the autoplay bot in the game binary beside this one (a store that lands
// straight in the level) and reports the game seconds the level took and game seconds per wall
// second. The second measures what the bot adds to each look at a level with trips: reading the
// mounts and links and routing a goal that needs a station (the cemetery's crypt from the strip).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay_executor.h"
#include "app/autoplay_travel.h"
#include "app/level_reader.h"
#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("vv-travel-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    return dir;
}

// A store whose start-up goes straight to `level`, with no popup in the way.
void PrepareStore(const fs::path& path, int level) {
    auto store = engine::SettingsStore::Open(path);
    store->SetInt(game::SaveKeys::WatchedCinematic, 1);
    store->SetInt(game::SaveKeys::FinishedTutorialLevel, 1);
    store->SetInt(game::SaveKeys::LevelIndex, level);
    store->SetInt(game::SaveKeys::PlayerRatedTheGame, 1);
    store->Flush();
}

// Plays the stored level with the bot; the game seconds it took, or -1.
double PlayLevel(const fs::path& store, const fs::path& out, int level) {
    const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "vacuum-valley";
    std::vector<std::string> args = {game.string(), "--headless", "--autoplay", "--store", store.string(),
                                     "--seconds",   "600"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, game.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string mark = "autoplay: level " + std::to_string(level) + " complete after ";
    const std::string s = text.str();
    const size_t at = s.find(mark);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return -1;
    return std::stod(s.substr(at + mark.size()));
}

void BM_AutoplayTravelLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const fs::path dir = TempDir();
    double game = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path store = dir / "settings.db";
        fs::remove(store);
        PrepareStore(store, level);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double played = PlayLevel(store, dir / "out.txt", level);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (played <= 0) {
            state.SkipWithError(("level " + std::to_string(level) + " was not completed").c_str());
            break;
        }
        game += played;
    }
    if (wall > 0) {
        state.counters["game_s"] = game / static_cast<double>(state.iterations());
        state.counters["x_real_time"] = game / wall;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_AutoplayTravelLevel)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);

// One look's travel work in the cemetery: read the level (mounts and links among the rest) and
// route a delivery to the crypt, which only the station reaches.
void BM_RouteThroughAStation(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();
    engine::Store::Install(engine::SettingsStore::InMemory());
    engine::HostOptions options;
    options.render = options.input = options.audio = false;
    std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create(options);
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    host->Frame(1.0f / 60.0f);
    if (!host->Scenes().LoadSceneFile("scenes/cemetery.json", 6)) {
        state.SkipWithError("scenes/cemetery.json did not load");
        return;
    }
    for (int i = 0; i < 10; ++i) host->Frame(1.0f / 60.0f);
    engine::ScriptedInput keys;
    app::AutoplayExecutor executor(keys);
    executor.EnsureNavMesh(-1);
    app::LevelReader reader;
    app::LevelSnapshot level;
    reader.Read(host->GetWorld(), level, {}, true);
    app::Goal deliver;
    deliver.kind = app::GoalKind::Deliver;
    for (const app::DeliveryPoint& p : level.points)
        if (p.name == "Crypt Lanterns") deliver.spot = p.volume;
    const app::Goal none;
    int trips = 0;
    for (auto _ : state) {
        reader.Read(host->GetWorld(), level);
        const app::Goal g = app::RouteGoal(level, deliver, none, {});
        trips += g.kind == app::GoalKind::Travel;
        benchmark::DoNotOptimize(g.spot);
    }
    if (trips != static_cast<int>(state.iterations())) state.SkipWithError("the crypt was not routed through the station");
    host.reset();
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_RouteThroughAStation)->Unit(benchmark::kMicrosecond);

}  // namespace
