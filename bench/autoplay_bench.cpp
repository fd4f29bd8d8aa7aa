// The first themed level played by the autoplay bot, headless, as the shipped game runs it: the
// game binary beside this one is started with a store that lands straight in that level
// (intro watched, tutorial done) and plays until the level is complete. Reports game seconds per
// wall second and the game process's peak resident memory. A second benchmark loads the level
// in this process the way a level change does (scene file, objects, starts, walkable surface) and
// reports the time it takes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path TempDir(const char* what) {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / (std::string(what) + std::to_string(rd()));
    fs::create_directories(dir);
    return dir;
}

// A store whose start-up goes straight to the first themed level.
void PrepareStore(const fs::path& path) {
    auto store = engine::SettingsStore::Open(path);
    store->SetInt(game::SaveKeys::WatchedCinematic, 1);
    store->SetInt(game::SaveKeys::FinishedTutorialLevel, 1);
    store->SetInt(game::SaveKeys::LevelIndex, 3);
    store->Flush();
}

struct GameRun {
    int status = -1;
    double gameSeconds = 0;
    double wallSeconds = 0;
    long maxRssKb = 0;
    std::string output;
};

GameRun RunGame(const fs::path& store, const fs::path& out) {
    const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "vacuum-valley";
    std::vector<std::string> args = {game.string(),  "--headless", "--autoplay", "--store",
                                     store.string(), "--seconds",  "1500"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    GameRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, game.c_str(), &files, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return run;
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    const std::string mark = "autoplay: level 3 complete after ";
    if (const size_t at = run.output.find(mark); at != std::string::npos)
        run.gameSeconds = std::stod(run.output.substr(at + mark.size()));
    return run;
}

void BM_AutoplayFirstThemedLevel(benchmark::State& state) {
    const fs::path dir = TempDir("vv-autoplay-bench-");
    double game = 0, wall = 0;
    long rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path store = dir / "settings.db";
        fs::remove(store);
        PrepareStore(store);
        state.ResumeTiming();
        const GameRun run = RunGame(store, dir / "out.txt");
        if (run.status != 0 || run.gameSeconds <= 0) {
            state.SkipWithError(
                ("the level was not completed (status " + std::to_string(run.status) + ")")
                    .c_str());
            break;
        }
        game += run.gameSeconds;
        wall += run.wallSeconds;
        rss = std::max(rss, run.maxRssKb);
    }
    if (wall > 0) {
        state.counters["game_s"] = game / static_cast<double>(state.iterations());
        state.counters["x_real_time"] = game / wall;
        state.counters["peak_rss_MB"] = static_cast<double>(rss) / 1024.0;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_AutoplayFirstThemedLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading the level as a level change does: the global object is already there; the scene file
// is read and built, every start runs and the walkable surface is baked in the first frame.
void BM_LoadFirstThemedLevel(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();
    engine::Store::Install(engine::SettingsStore::InMemory());
    engine::HostOptions options;
    options.render = options.input = options.audio = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create(options);
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        host->Frame(1.0f / 60.0f);
        state.ResumeTiming();
        if (!host->Scenes().LoadSceneFile("scenes/grass.json", 3)) {
            state.SkipWithError("scenes/grass.json did not load");
            break;
        }
        host->Frame(1.0f / 60.0f);
        if (!engine::NavMesh::IsBuilt()) {
            state.SkipWithError("no walkable surface after the first frame");
            break;
        }
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_LoadFirstThemedLevel)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
