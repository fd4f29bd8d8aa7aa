// The gold bar's reward animation as a chest claim starts it (twelve coins popping up and flying
// into the bar, the bar counting and pulsing) on the shipped global object, once its coins are
// pooled: wall time and heap allocations per animation. And the bot's look at the shipped grass
// level (every reader, chests, traders, the bell and the hat shop among them): time per read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/level_reader.h"
#include "bench/alloc_counter.h"
#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/currency/currency_manager.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<engine::EngineHost> ShippedHost(bool level) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::AssetDatabase::Instance().SetRoot(fs::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();
    engine::Store::Install(engine::SettingsStore::InMemory());
    engine::HostOptions options;
    options.render = options.input = options.audio = false;
    options.ui = true;
    auto host = engine::EngineHost::Create(options);
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    host->Frame(1.0f / 60.0f);
    if (level) host->Scenes().LoadSceneFile("scenes/grass.json", 3);
    for (int i = 0; i < 30; ++i) host->Frame(1.0f / 60.0f);
    return host;
}

constexpr int kAnimationFrames = 150;  // 2.5 s at 60 frames a second: the last coin is in

void BM_GoldRewardAnimation(benchmark::State& state) {
    auto host = ShippedHost(false);
    game::CurrencyManager* currencies = game::CurrencyManager::Instance.Get();
    if (!currencies) {
        state.SkipWithError("the global object has no currency manager");
        return;
    }
    auto animate = [&] {
        currencies->PlayRewardAnimation("GOLD_VCURRENCY", 60);
        for (int i = 0; i < kAnimationFrames; ++i) host->Frame(1.0f / 60.0f);
    };
    animate();  // the coins are created once, then pooled
    uint64_t allocations = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        animate();
        allocations += bench::AllocationCount() - before;
        ++runs;
    }
    state.counters["allocs_per_animation"] =
        static_cast<double>(allocations) / static_cast<double>(runs);
    state.counters["frames_per_animation"] = kAnimationFrames;
    host.reset();
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_GoldRewardAnimation)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BotLooksAtGrassLevel(benchmark::State& state) {
    auto host = ShippedHost(true);
    app::LevelReader reader;
    app::LevelSnapshot level;
    reader.Read(host->GetWorld(), level, {}, true);
    for (auto _ : state) {
        reader.Read(host->GetWorld(), level);
        benchmark::DoNotOptimize(level.points.size());
    }
    state.counters["points"] = static_cast<double>(level.points.size());
    state.counters["sources"] = static_cast<double>(level.sources.size());
    host.reset();
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_BotLooksAtGrassLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
