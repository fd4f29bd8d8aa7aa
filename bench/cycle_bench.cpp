// The whole level cycle played by the autoplay bot from a fresh store, headless, as the shipped
// game runs it (--autoplay-cycle: intro, tutorial, the four themed levels and back to grass).
// Reports game seconds per wall second and the game process's peak resident memory. A second
// benchmark loads each scene the way a level change does and reports the time it takes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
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
#include "engine/store/settings_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct CycleRun {
    int status = -1;
    double gameSeconds = 0;
    double wallSeconds = 0;
    long maxRssKb = 0;
};

CycleRun PlayCycle(const fs::path& dir) {
    const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "vacuum-valley";
    const fs::path store = dir / "settings.db", out = dir / "out.txt";
    fs::remove(store);
    std::vector<std::string> args = {game.string(), "--headless", "--autoplay-cycle", "--store", store.string(),
                                     "--seconds",   "4000"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    CycleRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, game.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKb = usage.ru_maxrss;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string output = text.str();
    const std::string mark = "autoplay-cycle: the cycle is complete after ";
    if (const size_t at = output.find(mark); at != std::string::npos)
        run.gameSeconds = std::stod(output.substr(at + mark.size()));
    return run;
}

void BM_AutoplayWholeCycle(benchmark::State& state) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("vv-cycle-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    double game = 0, wall = 0;
    long rss = 0;
    for (auto _ : state) {
        const CycleRun run = PlayCycle(dir);
        if (run.status != 0 || run.gameSeconds <= 0) {
            state.SkipWithError(("the cycle was not completed (status " + std::to_string(run.status) + ")").c_str());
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
BENCHMARK(BM_AutoplayWholeCycle)->Unit(benchmark::kMillisecond)->Iterations(3);

// One scene loaded as a level change loads it: the global object is already there; the scene
// file is read and built and its first frame runs every start (and any bake the level asks for).
void BM_LoadScene(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();
    engine::Store::Install(engine::SettingsStore::InMemory());
    const std::vector<std::string>& scenes = engine::ProjectSettings::Instance().scenes;
    if (index >= static_cast<int>(scenes.size())) {
        state.SkipWithError("the project has no such scene");
        engine::Log::SetSink(nullptr);
        return;
    }
    state.SetLabel(scenes[static_cast<size_t>(index)]);
    engine::HostOptions options;
    options.render = options.input = options.audio = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create(options);
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        host->Frame(1.0f / 60.0f);
        state.ResumeTiming();
        if (!host->Scenes().LoadSceneFile(scenes[static_cast<size_t>(index)], index)) {
            state.SkipWithError("the scene did not load");
            break;
        }
        host->Frame(1.0f / 60.0f);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_LoadScene)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
