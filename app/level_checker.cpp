#include "app/level_checker.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/level_cannons_check.h"
#include "app/level_end_check.h"
#include "app/level_creatures_check.h"
#include "app/level_economy_check.h"
#include "app/level_devices_check.h"
#include "app/level_guidance_check.h"
#include "app/level_scenery_check.h"
#include "app/level_file_scan.h"
#include "app/level_floor_check.h"
#include "app/level_model.h"
#include "app/level_reader.h"
#include "app/level_requirements.h"
#include "app/level_travel_check.h"
#include "engine/app/application.h"
#include "engine/app/engine_host.h"
#include "engine/app/startup.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/common/global_manager.h"
#include "game/resources/resource_object.h"
#include "game/resources/resources_pool.h"
#include "game/vacuum/vacuum_upgrade.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace app {

namespace {

using Kind = LevelIssue::Kind;

constexpr const char* kGlobalManagerFile = "templates/GlobalManager.json";

// The runner's world, headless: physics, navigation, a null renderer, UI, input, silent audio.
void Frames(engine::EngineHost& host, int count, float dt) {
    for (int i = 0; i < count; ++i) host.Frame(dt);
}

// Error and warning lines captured so far, as issues of `scene`; the capture is cleared.
void TakeLines(engine::LogCapture& capture, const std::string& scene, const std::string& phase,
               std::vector<LevelIssue>& issues) {
    for (const auto& line : capture.Lines()) {
        if (line.level == engine::LogLevel::Information) continue;
        issues.push_back({Kind::Log, scene, phase,
                          std::string(engine::LogLevelName(line.level)) + ": " + line.text});
    }
    capture.Clear();
}

// Runs `body` in a fresh headless world: the one place that makes one.
void InHeadlessWorld(const std::function<void(engine::EngineHost&)>& body) {
    // Singletons of an earlier world must not stand in for this world's.
    game::GlobalManager::Instance.Reset();
    {
        std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create();
        body(*host);
    }
    game::GlobalManager::Instance.Reset();
}

// Copies one object of every pool the level keeps, so that the pooled templates load here (the
// game copies them only when first needed), and notes what the spawnable ones hand out.
void ExercisePools(engine::EngineHost& h, LevelSnapshot& level, engine::LogCapture& capture, const std::string& scene,
                   std::vector<LevelIssue>& issues) {
    std::vector<game::ResourcesPool*> registries;
    h.GetWorld().FindAllOfType(registries, true);
    auto exercise = [&](game::Pool& pool, const std::function<void(engine::SceneObject&)>& look) {
        if (!pool.pooledObject) return;
        const std::string name = pool.pooledObject->path;
        engine::SceneObject* obj = pool.GetOne();
        if (obj && look) look(*obj);
        Frames(h, 1, 1.0f / 60.0f);
        if (obj && !obj->IsDestroyed()) pool.Release(obj);
        TakeLines(capture, scene, "pooled template " + name, issues);
    };
    for (game::ResourcesPool* registry : registries) {
        for (auto& p : registry->resourcesPools) exercise(p.GetResourcePool(), nullptr);
        for (auto& p : registry->spawnableResourcesPools) {
            const game::SpawnableScriptableResource* key = p.GetResourceScriptable();
            exercise(p.GetResourcePool(), [&](engine::SceneObject& obj) {
                const auto* r = obj.GetComponent<game::ResourceObject>();
                if (!key || !r || !r->GetResource()) return;
                level.NoteSpawnable({key, r->GetResource(), r->requiredHarvesterLevel,
                                     std::max(r->GetTotalAmount(), 0), r->vacuumGather, true});
            });
        }
        exercise(*registry->GetResourceUIEPool(), nullptr);
    }
}

// Brings back what the checks change: the store, the project settings, the headless flag.
class StateGuard {
public:
    StateGuard()
        : settings(engine::ProjectSettings::Instance()),
          headless(engine::Application::IsHeadless()),
          store(engine::Store::Release()) {
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::Application::SetHeadless(true);
    }
    ~StateGuard() {
        engine::AssetDatabase::Instance().Clear();
        engine::ProjectSettings::Instance() = settings;
        settings.Apply();
        engine::Application::SetHeadless(headless);
        if (store) engine::Store::Install(std::move(store));
        else engine::Store::Release();
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    engine::ProjectSettings settings;
    bool headless;
    std::unique_ptr<engine::SettingsStore> store;
};
void CheckGlobalManager(const LevelCheckOptions& options, engine::LogCapture& capture,
                        LevelCheckResult& result) {
    const std::string scene = kGlobalManagerFile;
    result.checked.push_back(scene);
    engine::AssetDatabase::Instance().Clear();
    InHeadlessWorld([&](engine::EngineHost& h) {
        engine::RunBeforeSceneLoad();
        TakeLines(capture, scene, "start-up", result.issues);
        Frames(h, options.frames, options.frameTime);
        TakeLines(capture, scene, "running", result.issues);
        // The vacuum models are copied onto the player one at a time as the vacuum improves.
        if (const auto* manager = game::VacuumUpgradesManager::Instance.Get()) {
            std::vector<const engine::Template*> models;
            for (const game::VacuumUpgrade* u : manager->upgrades)
                if (u && u->GetVacuumModelTemplate()) models.push_back(u->GetVacuumModelTemplate());
            for (const engine::Template* t : models) {
                engine::SceneObject* copy = engine::Instantiate(t);
                Frames(h, 1, options.frameTime);
                if (copy && !copy->IsDestroyed()) h.GetWorld().Destroy(copy);
                Frames(h, 1, options.frameTime);
                TakeLines(capture, scene, "vacuum model " + t->path, result.issues);
            }
        }
    });
    TakeLines(capture, scene, "teardown", result.issues);
    ScanFileReferences(scene, scene, result.issues);
}

void CheckScene(int index, const std::string& file, const LevelCheckOptions& options,
                engine::LogCapture& capture, LevelCheckResult& result) {
    result.checked.push_back(file);
    engine::AssetDatabase::Instance().Clear();
    // A store of its own, as a player meets the level: what the scene before saved (its
    // consumers' keys are numbered per level) is no progress of this one.
    engine::Store::Install(engine::SettingsStore::InMemory());
    // Read while the world stands; judged after it is gone (the rows keep what they need).
    LevelSnapshot level;
    InHeadlessWorld([&](engine::EngineHost& h) {
        engine::RunBeforeSceneLoad();
        capture.Clear();  // the GlobalManager's own lines were reported on their own
        h.Scenes().LoadScene(index);
        TakeLines(capture, file, "load", result.issues);
        Frames(h, options.frames, options.frameTime);
        if (h.Scenes().ActiveBuildIndex() != index)
            result.issues.push_back({Kind::Log, file, "running",
                                     "the scene left for build index " +
                                         std::to_string(h.Scenes().ActiveBuildIndex()) +
                                         " within " + std::to_string(options.frames) + " frames"});
        TakeLines(capture, file, "running", result.issues);
        CheckFloor(h.GetWorld(), file, result.issues);
        CheckLevelEnd(h.GetWorld(), file, result.issues);
        CheckCreaturePlacement(h.GetWorld(), file, result.issues);
        ReadOptions read;
        read.paths = true;
        read.livePools = false;
        LevelReader().Read(h.GetWorld(), level, read, true);
        CheckDevices(h.GetWorld(), file, result.issues);
        CheckGuidance(h.GetWorld(), file, result.issues);
        CheckTravel(h.GetWorld(), level, file, result.issues);
        CheckScenery(h.GetWorld(), file, result.issues);
        ExercisePools(h, level, capture, file, result.issues);
    });
    TakeLines(capture, file, "teardown", result.issues);
    ScanFileReferences(file, file, result.issues);
    const int reach = CheckRequirements(level, file, result.issues);
    CheckEconomy(level, file, reach, result.issues);
    CheckRounds(level, file, result.issues);
    result.summaries[file] = RequirementSummary(level, reach);
}

}  // namespace

LevelCheckResult RunLevelChecks(const LevelCheckOptions& options) {
    LevelCheckResult result;
    StateGuard guard;
    engine::LogCapture capture;
    engine::AssetDatabase::Instance().Clear();
    engine::ProjectSettings::Load();
    TakeLines(capture, "project.json", "load", result.issues);
    const std::vector<std::string> scenes = engine::ProjectSettings::Instance().scenes;
    if (scenes.empty())
        result.issues.push_back({Kind::Log, "project.json", "", "the project lists no scenes"});
    CheckGlobalManager(options, capture, result);
    for (size_t i = 0; i < scenes.size(); ++i)
        CheckScene(static_cast<int>(i), scenes[i], options, capture, result);
    return result;
}

}  // namespace app
