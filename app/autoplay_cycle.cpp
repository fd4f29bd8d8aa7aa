/*
 * Follows the scene changes of a full play-through and judges whether the level cycle closes
 * properly. Update polls the scene manager and hands each newly loaded scene to OnSceneChanged,
 * which times the visits, counts the themed ones and sets the verdict; after that Update does
 * nothing more.
 */
#include "app/autoplay_cycle.h"

#include <cstdio>

#include "engine/assets/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace app {

AutoplayCycle::AutoplayCycle(int firstThemedLevel, int lastLevel) : firstThemed(firstThemedLevel), last(lastLevel) {}

void AutoplayCycle::OnSceneChanged(int index) {
    const double now = engine::Time::Now();
    // The visit before ends at the moment the next one starts, so loading time counts towards the
    // scene being left.
    if (!visits.empty()) visits.back().end = now;
    const game::VacuumUpgradesManager* vacuum = game::VacuumUpgradesManager::Instance.Get();
    const int vacuumLevel = vacuum ? vacuum->GetCurUpgradeLevel() : 0;
    const std::string name = engine::World::Instance().ActiveScene().name;
    std::printf("autoplay-cycle: scene %d (%s) after %.1f s; vacuum level %d; LEVEL_INDEX=%d CURRENT_LEVEL=%d\n",
                index, name.c_str(), now, vacuumLevel, engine::Store::GetInt(game::SaveKeys::LevelIndex, -1),
                engine::Store::GetInt(game::SaveKeys::CurrentLevel, -1));
    // Flushed so that the line is out even if the run is stopped from outside.
    std::fflush(stdout);
    scene = index;
    visits.push_back({index, name, now, -1});
    if (index >= firstThemed && index <= last) ++themedSeen;
    // Every themed level once, then the first one again, with the vacuum the cycle began with.
    if (index != firstThemed || themedSeen <= last - firstThemed + 1) return;
    if (vacuumLevel != 1)
        failure = "back at scene " + std::to_string(index) + " with vacuum level " + std::to_string(vacuumLevel) +
                  ": the cycle's end did not reset the vacuum";
    else
        done = true;
}

void AutoplayCycle::Update() {
    if (done || Failed()) return;
    auto* scenes = engine::SceneManager::Instance();
    if (scenes && !scenes->IsLoading() && scenes->ActiveBuildIndex() != scene) OnSceneChanged(scenes->ActiveBuildIndex());
}

std::string AutoplayCycle::Summary() const {
    std::string out;
    char line[96];
    for (const Visit& v : visits) {
        // The scene still being played has no end yet and is left out.
        if (v.end < 0) continue;
        std::snprintf(line, sizeof line, "%s%s %.1f s", out.empty() ? "" : ", ", v.name.c_str(), v.end - v.start);
        out += line;
    }
    return out;
}

}  // namespace app
