#include "app/autoplay.h"

#include "app/autoplay_travel.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/flow/level_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource.h"

namespace app {

namespace {

constexpr double kPlanInterval = 0.25;  // game seconds between looks at the level

// The delivery points the bot plays and reports on.
bool Played(const DeliveryPoint& p) {
    return p.listed && p.kind != PointKind::Factory;
}

}  // namespace

Autoplay::Autoplay(double stuckSeconds, bool stopAtLevelEnd, bool skipIntro)
    : scenarios(keys, skipIntro), stuckLimit(stuckSeconds), stopAtLevelEnd(stopAtLevelEnd) {}

Autoplay::~Autoplay() {
    if (auto* lm = dynamic_cast<game::LevelManager*>(levelManager.Get()); lm && levelEndListener)
        lm->OnLevelEnd.RemoveListener(levelEndListener);
}

void Autoplay::OnSceneChanged(int index) {
    scene = index;
    sceneStart = lastProgress = engine::Time::Now();
    executor.Reset();
    scenarios.OnSceneChanged();
    memory.Clear();
    phase.clear();
    phaseKey.clear();
    unfed.clear();
    settleBakeAt = -1;
    completeState.clear();
    solvedState.clear();
    fingerprint.clear();
    reader.Read(engine::World::Instance(), level, {}, true);
    nextPlan = engine::Time::Now() + 0.1;  // let the level's starts run first
    const std::string name = engine::World::Instance().ActiveScene().name;
    Say("scene " + std::to_string(index) + " (" + name + ")");
}

bool Autoplay::CheckProgress() {
    std::vector<int64_t>& now = scratch;
    now.clear();
    for (const Held& h : level.inventory) now.push_back(h.amount);
    for (const DeliveryPoint& p : level.points) {
        if (Played(p)) {
            now.push_back(p.Delivered());
            now.push_back(p.complete * 2 + p.open);
        }
        now.push_back(p.stage);
    }
    for (const app::Source& s : level.sources)
        if (s.how == SourceKind::Factory) now.push_back(s.queued);
    now.push_back(level.vacuumLevel);
    if (now == fingerprint) return false;
    fingerprint.swap(now);
    lastProgress = engine::Time::Now();
    return true;
}

// Lines for what completed or opened since the last look; the level changes shape then, so the
// walkable surface is baked again once the new ground has grown.
void Autoplay::ReportChanges() {
    if (vacuumLevel >= 0 && level.vacuumLevel != vacuumLevel) Say("vacuum level " + std::to_string(level.vacuumLevel));
    vacuumLevel = level.vacuumLevel;

    size_t played = 0;
    for (const DeliveryPoint& p : level.points) played += Played(p);
    const bool fresh = completeState.size() != played;
    if (fresh) completeState.assign(played, 0);
    size_t i = 0;
    for (const DeliveryPoint& p : level.points) {
        if (!Played(p)) continue;
        int& was = completeState[i++];
        const int state = p.complete * 2 + p.open;
        if (fresh) was = state;
        if (state == was) continue;
        if (p.complete && !(was & 2)) {
            Say(PointName(p.name) + " complete");
            if (settleBakeAt < 0) settleBakeAt = engine::Time::Now() + 6;
        } else if (p.open && !(was & 1)) {
            Say(PointName(p.name) + " open: needs " + MissingText(p));
        }
        was = state;
    }
    // Puzzles solved since the last look: they open ways and rewards (autoplay_devices.h).
    if (solvedState.size() != level.puzzles.size()) solvedState.assign(level.puzzles.size(), -1);
    for (size_t k = 0; k < level.puzzles.size(); ++k) {
        const int solved = level.puzzles[k].solved ? 1 : 0;
        if (solvedState[k] == 0 && solved) Say(PointName(level.puzzles[k].name) + " solved");
        solvedState[k] = solved;
    }
}

void Autoplay::SetGoal(Goal goal) {
    // One line per change of what the bot is doing; counts alone changing are not news.
    const std::string key =
        std::to_string(static_cast<int>(goal.kind)) + "/" +
        std::to_string(reinterpret_cast<uintptr_t>(goal.target.Get())) + "/" +
        (goal.resource ? goal.resource->Id() : "") + "/" +
        (goal.kind == GoalKind::Harvest ? "" : std::to_string(reinterpret_cast<uintptr_t>(goal.what.Get())));
    if (key != phaseKey) {
        phaseKey = key;
        Say(goal.text);
    }
    phase = goal.text;
    executor.SetGoal(std::move(goal));
}

void Autoplay::Look() {
    const double now = engine::Time::Now();
    reader.Read(engine::World::Instance(), level);
    CheckProgress();
    executor.EnsureNavMesh(sceneStart);
    // A completion grows new ground: bake once it has finished growing.
    if (settleBakeAt >= 0 && (!level.growing || now >= settleBakeAt)) {
        settleBakeAt = -1;
        executor.Rebake();
    }
    if (!level.hasPlayer) return;
    ReportChanges();
    const PlanMemory view = memory.View(now, executor.Current(), settleBakeAt >= 0);
    SetGoal(RouteGoal(level, PlanGoal(level, view, &unfed), executor.Current(), view.blocked));
}

void Autoplay::Update() {
    if (done || Failed()) return;
    if (popups.Update(keys)) return;
    auto* scenes = engine::SceneManager::Instance();
    if (!scenes) return;
    const double now = engine::Time::Now();
    if (levelEnded) {
        done = true;
        completedScene = scene;
        executor.Release();
        return;
    }
    if (!scenes->IsLoading() && scenes->ActiveBuildIndex() != scene) OnSceneChanged(scenes->ActiveBuildIndex());
    if (!scenes->IsLoading()) scenarios.Update();

    // Listen for the end of the first themed level once the level manager is up.
    auto* lm = game::LevelManager::Instance.Get();
    if (lm && levelManager.Get() != lm) {
        levelManager = lm;
        levelEndListener = lm->OnLevelEnd.AddListener([this] {
            auto* m = game::LevelManager::Instance.Get();
            if (m && scene >= m->firstLevelIndex && scene <= m->lastLevelIndex) levelEnded = stopAtLevelEnd;
        });
    }

    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    const bool playing = player && !scenes->IsLoading() && !(lm && lm->IsLoading());
    if (playing && now >= nextPlan) {
        nextPlan = now + kPlanInterval;
        Look();
    }
    if (now - lastProgress > stuckLimit) {
        const std::string name = engine::World::Instance().ActiveScene().name;
        failure = "no progress for " + std::to_string(static_cast<int>(stuckLimit)) + " s in scene " +
                  std::to_string(scene) + " (" + name + ") while " +
                  (phase.empty() ? std::string("waiting for the scene to move on") : phase) +
                  (unfed.empty() ? "" : "; " + unfed);
        executor.Release();
        return;
    }
    // Riding, the player's controls are the mount's; seated at a cannon the player has no character
    // to steer, but the bot aims.
    const bool seated = executor.Current().kind == GoalKind::Cannon;
    if (!playing || (!player->IsControlled() && !BotRides() && !seated)) {
        executor.Release();
        return;
    }
    if (executor.Perform(memory)) nextPlan = now;
}

}  // namespace app
