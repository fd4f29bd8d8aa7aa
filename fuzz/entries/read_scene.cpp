/*
 * Loads the input as a scene in a full engine host, runs a few frames, then instantiates the same
 * file as a template and runs some more. There are no explicit checks here; the run itself is the
 * test. Global state is set before the host is created and reset after it is destroyed, which the
 * inner block guarantees.
 */
#include <memory>

#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/store/settings_store.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

void ReadScene(Bytes input) {
    engine::AssetDatabase& assets = engine::AssetDatabase::Instance();
    const std::filesystem::path previousRoot = assets.Root();
    assets.SetRoot(AssetsOverlay());
    WriteFile(AssetsOverlay() / "fuzz" / "scene.json", input);
    engine::ProjectSettings::Load();
    engine::Store::Install(engine::SettingsStore::InMemory());
    // A fixed seed makes the engine's random numbers start alike for each input, so a failing one
    // can be replayed.
    engine::Random::Seed(1);
    {
        engine::HostOptions options;
        // Switches off frame gathering alone; the other host options keep their defaults.
        options.gatherFrames = false;
        std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create(options);
        host->Scenes().LoadSceneFile("fuzz/scene.json");
        for (int i = 0; i < 3; ++i) host->Frame(1.0f / 30.0f);
        // The same file copied in as a template, beside what the scene built.
        if (const engine::Template* t = assets.LoadTemplate("fuzz/scene.json", false)) {
            engine::Instantiate(t);
            for (int i = 0; i < 2; ++i) host->Frame(1.0f / 30.0f);
        }
    }
    // The world is gone; the data assets its components pointed at may go now.
    assets.SetRoot(previousRoot);
    engine::ProjectSettings::Instance() = engine::ProjectSettings();
    engine::Layers::ResetToDefaults();
    // A fresh store drops whatever the scene saved, so it does not reach the next input.
    engine::Store::Install(engine::SettingsStore::InMemory());
}

}  // namespace fuzzing
