/*
 * Gives each test a fresh engine host over its own temporary asset folder. The constructor resets
 * the process-wide state (asset root, project settings, layers, store, random seed, journal)
 * before creating the host, and the destructor drops the host before replacing the store and
 * deleting the files. Tests then write assets or spawn objects from JSON text and advance time
 * with Step.
 */
#include "tests/support/world_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/assets/object_builder.h"
#include "engine/assets/project_settings.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/store/settings_store.h"

namespace testsupport {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> TakeJournal() {
    auto out = std::move(Journal());
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    Journal().clear();
    return out;
}

engine::HostOptions WorldTest::Bare() {
    engine::HostOptions o;
    o.render = o.ui = o.input = o.audio = false;
    return o;
}

engine::HostOptions WorldTest::WithAudio() {
    engine::HostOptions o = Bare();
    o.audio = true;
    return o;
}

engine::HostOptions WorldTest::Full() { return {}; }

WorldTest::WorldTest(const engine::HostOptions& options) {
    // A random folder name keeps test processes running side by side out of each other's files.
    std::random_device rd;
    tempDir = std::filesystem::temp_directory_path() /
              ("vv-test-" + std::to_string(rd()) + std::to_string(rd()));
    assetsDir = tempDir / "assets";
    std::filesystem::create_directories(assetsDir);
    engine::AssetDatabase::Instance().SetRoot(assetsDir);
    engine::ProjectSettings::Instance() = engine::ProjectSettings();
    engine::Layers::ResetToDefaults();
    engine::Store::Install(engine::SettingsStore::InMemory());
    // A fixed seed makes runs repeatable.
    engine::Random::Seed(1234);
    Journal().clear();
    host = engine::EngineHost::Create(options);
    world = &host->GetWorld();
    scenes = &host->Scenes();
    physics = &host->Physics();
    nav = &host->Nav();
}

WorldTest::~WorldTest() {
    host.reset();
    engine::Store::Install(engine::SettingsStore::InMemory());
    engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
    Journal().clear();
}

void WorldTest::Step(float seconds, float dt) {
    // Adding a half rounds to the nearest whole frame: a quotient of 4.99 becomes 5.49 and gives 5
    // frames, where plain truncation would give 4.
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) host->Frame(dt);
}

void WorldTest::UseProjectSettings() {
    engine::ProjectSettings::Load();
    host->ApplyProjectSettings();
}

void WorldTest::WriteAsset(const std::string& relative, const std::string& text) {
    const auto path = assetsDir / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // loader opens it.
    std::ofstream(path) << text;
}

std::vector<engine::SceneObject*> WorldTest::LoadSceneText(const std::string& json,
                                                           const std::string& file) {
    WriteAsset(file, json);
    const size_t before = world->Scenes().size();
    scenes->LoadSceneFile(file);
    std::vector<engine::SceneObject*> roots;
    if (world->Scenes().size() >= before)
        for (auto& r : world->ActiveScene().Roots()) roots.push_back(r.get());
    return roots;
}

}  // namespace testsupport

namespace testsupport {
std::vector<engine::SceneObject*> WorldTest::SpawnText(const std::string& json,
                                                       const std::string& file) {
    // With exceptions turned off, malformed text yields a discarded value, which is reported below
    // as a test failure with an empty result.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    std::vector<engine::SceneObject*> roots;
    if (doc.is_discarded() || !doc.contains("objects")) {
        ADD_FAILURE() << "bad JSON in test";
        return roots;
    }
    engine::ObjectBuilder builder(*world, file);
    roots = builder.BuildList(doc["objects"], nullptr, nullptr);
    builder.Finish();
    // Activation follows Finish, once the whole list has been built.
    world->Activate(roots);
    world->StartPending();
    return roots;
}
}  // namespace testsupport
