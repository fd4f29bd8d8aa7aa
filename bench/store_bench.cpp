/*
 * Times 10,000 integer writes followed by one flush against a store file in a temporary folder
 * named after the process id. The keys are built before the loop, so string building isn't timed,
 * and the store is closed by its inner scope before the folder is deleted.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"

namespace {

// What a level end costs: a burst of progress writes, then the one flush that makes them durable.
void BM_StoreWritesThenFlush(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("vv-store-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<std::string> keys;
    for (int i = 0; i < 10000; ++i) keys.push_back("RESOURCE_CONSUMER_" + std::to_string(i));
    {
        auto store = engine::SettingsStore::Open(dir / "settings.db");
        if (!store) {
            state.SkipWithError("cannot open a store in the temp folder");
            return;
        }
        int32_t generation = 0;
        for (auto _ : state) {
            // Gives every key a new value on each pass, so no write merely repeats what is already
            // stored.
            ++generation;
            for (const std::string& key : keys) store->SetInt(key, generation);
            if (!store->Flush()) state.SkipWithError("flush failed");
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StoreWritesThenFlush)->Unit(benchmark::kMillisecond);

}  // namespace
