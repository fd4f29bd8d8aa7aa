#include "app/autoplay_walk.h"

#include <cstdio>

#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/player/rigid_player_controller.h"

namespace app {

namespace {
const char* const kKeys[4] = {"right", "left", "up", "down"};
}

AutoplayWalk::AutoplayWalk(int firstThemedLevel, int lastLevel, double stuckSeconds)
    : firstThemed(firstThemedLevel), last(lastLevel), stuckLimit(stuckSeconds) {}

void AutoplayWalk::Steer(bool right, bool left, bool up, bool down) {
    const bool want[4] = {right, left, up, down};
    for (int i = 0; i < 4; ++i) {
        if (want[i] == held[i]) continue;
        held[i] = want[i];
        if (want[i]) keys.PressKey(kKeys[i]);
        else keys.ReleaseKey(kKeys[i]);
    }
}

void AutoplayWalk::OnSceneChanged(int index) {
    const int levelIndex = engine::Store::GetInt(game::SaveKeys::LevelIndex, -1);
    const int currentLevel = engine::Store::GetInt(game::SaveKeys::CurrentLevel, -1);
    std::printf("autoplay-walk: scene %d after %.1f s; LEVEL_INDEX=%d CURRENT_LEVEL=%d\n", index,
                engine::Time::Now(), levelIndex, currentLevel);
    std::fflush(stdout);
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
    engine::SceneObject* goal = engine::World::Current().FindObject("Level End");
    engine::Camera* cam = engine::Camera::Main();
    if (!player || !goal || !cam || scenes->IsLoading()) {
        Steer(false, false, false, false);
        return;
    }
    engine::vec3 to = goal->transform.Position() - player->transform.Position();
    to.y = 0;
    engine::vec3 right = cam->transform.Right(), forward = cam->transform.Forward();
    right.y = forward.y = 0;
    const float x = glm::dot(to, glm::normalize(right));
    const float y = glm::dot(to, glm::normalize(forward));
    const float deadband = 0.4f;
    Steer(x > deadband, x < -deadband, y > deadband, y < -deadband);
}

}  // namespace app
