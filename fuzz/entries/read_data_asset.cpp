/*
 * Loads the input as a data asset under two spellings of one path, with and without the leading @,
 * and reports a violation if they give different objects. If the first load returns null, the
 * second is not tried.
 */
#include "engine/assets/asset_database.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

void ReadDataAsset(Bytes input) {
    engine::AssetDatabase& assets = engine::AssetDatabase::Instance();
    const std::filesystem::path previousRoot = assets.Root();
    assets.SetRoot(AssetsOverlay());
    WriteFile(AssetsOverlay() / "fuzz" / "asset.json", input);
    // Twice: the second load must hand back the same object.
    engine::DataAsset* first = assets.LoadAsset("fuzz/asset.json", nullptr);
    if (first && assets.LoadAsset("@fuzz/asset.json", nullptr) != first)
        Violated("a data asset loads once and is shared");
    assets.SetRoot(previousRoot);
}

}  // namespace fuzzing
