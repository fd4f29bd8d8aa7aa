/*
 * Loads the input as the project.json of a scratch project and checks the limits that the
 * simulation relies on. Settings, layers and the asset root are process-wide, so they are put back
 * at the end and one input does not colour the next.
 */
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/core/layers.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

void ReadProjectSettings(Bytes input) {
    engine::AssetDatabase& assets = engine::AssetDatabase::Instance();
    const std::filesystem::path previousRoot = assets.Root();
    const std::filesystem::path root = ScratchFolder() / "project";
    WriteFile(root / "project.json", input);
    assets.SetRoot(root);
    engine::ProjectSettings::Load();
    const engine::ProjectSettings& s = engine::ProjectSettings::Instance();
    // What the world and physics take from the settings as they start.
    if (!(s.fixedStep > 0)) Violated("the fixed step stays above 0");
    if (s.maxStepsPerFrame < 1) Violated("at least one physics step per frame");
    // The pairs run from (-1, 32) to (32, -1), so each argument goes one past both ends of 0 to
    // 31.
    for (int a = -1; a <= 32; ++a) (void)s.LayersCollide(a, 31 - a);
    for (const auto& axis : s.axes) (void)s.FindAxis(axis.name);
    assets.SetRoot(previousRoot);
    engine::ProjectSettings::Instance() = engine::ProjectSettings();
    engine::Layers::ResetToDefaults();
}

}  // namespace fuzzing
