#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

namespace fs = std::filesystem;

namespace {

// Keys the game reads at start-up, of both kinds.
constexpr const char* kKeys[] = {"LEVEL_INDEX", "CURRENT_LEVEL", "UPGRADE_INDEX", "MUSIC_STATE",
                                 "RESOURCE_CONSUMER_0", "QUESTVALUE_0", "GOLD_VCURRENCY"};

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

void OpenStore(Bytes input) {
    const fs::path folder = ScratchFolder() / "store";
    std::error_code ec;
    fs::remove_all(folder, ec);
    const fs::path file = folder / "settings.db";
    WriteFile(file, input);
    {
        auto store = engine::SettingsStore::Open(file);
        if (!store) return;  // refused with its reason; the file is left as it was
        for (const char* key : kKeys) {
            (void)store->GetInt(key, -1);
            (void)store->GetString(key);
        }
        store->SetInt("LEVEL_INDEX", 4);
        store->SetString("RESOURCE_CONSUMER_0", "1,2,3");
        store->DeleteKey("CURRENT_LEVEL");
        if (!store->Flush()) return;
    }
    // A damaged file was moved aside whole, never changed or dropped.
    const fs::path aside = folder / "settings.db.damaged-1";
    if (fs::exists(aside) &&
        ReadAll(aside) != std::vector<std::uint8_t>(input.begin(), input.end()))
        Violated("a damaged store is moved aside unchanged");
    // What a flush reported saved is there when the game starts again.
    auto again = engine::SettingsStore::Open(file);
    if (!again) Violated("a store that flushed opens again");
    if (again->GetInt("LEVEL_INDEX", -1) != 4 || again->GetString("RESOURCE_CONSUMER_0") != "1,2,3" ||
        again->HasKey("CURRENT_LEVEL"))
        Violated("flushed values survive a restart");
}

}  // namespace fuzzing
