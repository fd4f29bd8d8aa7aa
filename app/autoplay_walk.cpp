/*
 * Steers the player straight at the object named "Level End" and counts scene changes until the
 * cycle closes. Update must run once a frame: it notices a new active scene, hands it to
 * OnSceneChanged, tests the time limit and then sets the keys through KeySteering. Once done or
 * failure is set, further calls return at once.
 */
#include "app/autoplay_walk.h"

#include <cstdio>

#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/player/rigid_player_controller.h"

namespace app {

AutoplayWalk::AutoplayWalk(int firstThemedLevel, int lastLevel, double stuckSeconds)
    : firstThemed(firstThemedLevel), last(lastLevel), stuckLimit(stuckSeconds) {}

void AutoplayWalk::OnSceneChanged(int index) {
    const int levelIndex = engine::Store::GetInt(game::SaveKeys::LevelIndex, -1);
    const int currentLevel = engine::Store::GetInt(game::SaveKeys::CurrentLevel, -1);
    std::printf("autoplay-walk: scene %d after %.1f s; LEVEL_INDEX=%d CURRENT_LEVEL=%d\n", index,
                engine::Time::Now(), levelIndex, currentLevel);
    std::fflush(stdout);
    // With themed levels 2 to 4, entering 2, 3, 4 and 2 again raises the count to 4, which exceeds
    // 3 and ends the run. Counting first is what lets the return visit qualify.
    if (index >= firstThemed && index <= last) ++themedSeen;
    // Every themed level once, then the first one again: the cycle is complete.
    if (index == firstThemed && themedSeen > last - firstThemed + 1) done = true;
    scene = index;
    sceneStart = engine::Time::Now();
}

void AutoplayWalk::Update() {
    if (done || Failed()) return;
    auto* scenes = engine::SceneManager::Instance();
    if (!scenes) return;
    if (!scenes->IsLoading() && scenes->ActiveBuildIndex() != scene)
        OnSceneChanged(scenes->ActiveBuildIndex());
    if (done) return;
    if (engine::Time::Now() - sceneStart > stuckLimit) {
        failure = "stuck in scene " + std::to_string(scene) + " for " +
                  std::to_string(static_cast<int>(stuckLimit)) + " s";
        return;
    }
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    engine::SceneObject* goal = engine::World::Instance().FindObject("Level End");
    engine::vec3 right, forward;
    // The axes are filled by the last test, so nothing below may use them unless all four pass.
    // Letting go here keeps a key from staying down through a load.
    if (!player || !goal || scenes->IsLoading() || !KeySteering::CameraAxes(right, forward)) {
        steer.Release();
        return;
    }
    engine::vec3 to = goal->transform.Position() - player->transform.Position();
    to.y = 0;
    const float x = glm::dot(to, right);
    const float y = glm::dot(to, forward);
    const float deadband = 0.4f;
    // An offset of 3 to the right and -0.2 forward holds right alone; the deadband stops opposite
    // keys alternating near the goal.
    steer.Hold(x > deadband, x < -deadband, y > deadband, y < -deadband);
}

}  // namespace app
