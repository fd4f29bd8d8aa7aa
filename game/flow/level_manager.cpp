/*
 * Works out from stored progress which scene to play and loads it in a routine. In the start-up
 * scene OnStart makes the choice; later, raising OnLevelEnd runs OnLevelFinished, which stores the
 * next scene index and level number before NextLevel reads the index back. Loads go through
 * LoadLevel, and the `loading` flag refuses further requests and level ends until the routine
 * clears it. After the last level the scene index returns to the first one while the level number
 * keeps rising, so the two values must not be confused.
 */
#include "game/flow/level_manager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element_group.h"
#include "engine/ui/ui_image.h"
#include "game/audio/sfx_clip.h"
#include "game/audio/sfx_manager.h"
#include "game/common/save_keys.h"
#include "game/hats/hats_manager.h"
#include "game/player/input_manager.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace game {

using engine::Store;

void LevelManager::Describe(engine::TypeBuilder<LevelManager>& type) {
    type.Field("firstLevelIndex", &LevelManager::firstLevelIndex)
        .Field("lastLevelIndex", &LevelManager::lastLevelIndex)
        .Field("cinematicIntroIndex", &LevelManager::cinematicIntroIndex)
        .Field("tutorialLevelIndex", &LevelManager::tutorialLevelIndex)
        .Field("loadingScreenUIEG", &LevelManager::loadingScreenUIEG)
        .Field("loadingBarFillIMG", &LevelManager::loadingBarFillIMG)
        .Field("winSFX", &LevelManager::winSFX)
        .Method("LoadLevel", &LevelManager::LoadLevel)
        .Method("NextLevel", &LevelManager::NextLevel)
        .Method("LoadFirstLevel", &LevelManager::LoadFirstLevel)
        .Method("LoadTutorialLevel", &LevelManager::LoadTutorialLevel)
        .Method("ResetCycle", &LevelManager::ResetCycle);
}

// The limits belong to the higher step: 1023 MB gives 30, 1024 gives 40 and 2048 gives 60.
int LevelManager::FrameRateForMemory(int megabytes) {
    if (megabytes < 1024) return 30;
    if (megabytes < 2048) return 40;
    return 60;
}

void LevelManager::OnCreate() {
    Instance = this;
    engine::Application::SetTargetFrameRate(
        FrameRateForMemory(engine::Application::SystemMemorySize()));
}

void LevelManager::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void LevelManager::OnStart() {
    // Subscribed before the early return below, so level ends are handled whichever scene the game
    // was started in.
    OnLevelEnd.AddListener(this, &LevelManager::OnLevelFinished);
    auto* scenes = engine::SceneManager::Instance();
    // Only build index 0 leads on to another scene; started anywhere else, the game stays in that
    // scene.
    if (!scenes || scenes->ActiveBuildIndex() != 0) return;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);

    int index;
    // The intro comes first until it is marked as watched. The tutorial follows only while it is
    // unfinished and the level number is at most 1, so a store already at level 4 skips it even
    // without the finished mark.
    if (Store::GetInt(SaveKeys::WatchedCinematic, 0) == 0) {
        index = cinematicIntroIndex;
    } else if (Store::GetInt(SaveKeys::FinishedTutorialLevel, 0) == 0 &&
               !(Store::GetInt(SaveKeys::CurrentLevel, 1) > 1)) {
        index = tutorialLevelIndex;
    } else {
        // Read before UpdateProgressToNewVersion, which wipes this key along with the rest of the
        // store.
        const int lastSaved = Store::GetInt(SaveKeys::LastSavedLevelIndex, 0);
        // True when the last level was completed in a build with fewer levels: with 6 saved and
        // `lastLevelIndex` now 8, play goes on at scene 7.
        if (Store::GetInt(SaveKeys::PlayerFinishedTheDemo, 0) > 0 && lastSaved < lastLevelIndex) {
            UpdateProgressToNewVersion();
            index = lastSaved + 1;
        } else {
            index = Store::GetInt(SaveKeys::LevelIndex, firstLevelIndex);
            // Only themed levels are ever stored here; anything else (a damaged store) would
            // leave the player in the empty start-up scene on every start.
            if (index < firstLevelIndex || index > lastLevelIndex) {
                engine::Log::Warning("Stored level index " + std::to_string(index) +
                                     " is not a level; starting at the first level.");
                index = firstLevelIndex;
            }
        }
    }
    LoadLevel(index);
}

// Starts a load unless one is running. The index is not checked here; the routine reports one that
// is outside the scene list.
void LevelManager::LoadLevel(int sceneIndex) {
    // One load at a time: a second request while loading would load twice.
    if (loading) {
        engine::Log::Warning("LoadLevel(" + std::to_string(sceneIndex) +
                             ") ignored: a level is already loading.");
        return;
    }
    // The intro is loaded without the loading screen.
    if (sceneIndex != cinematicIntroIndex)
        if (auto* screen = loadingScreenUIEG.Get()) screen->Show();
    StopRoutine(loadingRoutine);
    // Set before the routine starts, so a request made by an OnLoadStart listener is already
    // refused.
    loading = true;
    loadingRoutine = StartRoutine(LoadAsynchronously(sceneIndex));
}

// Advances nothing by itself: it loads whatever index is stored, so OnLevelFinished has to write
// the new one first.
void LevelManager::NextLevel() { LoadLevel(Store::GetInt(SaveKeys::LevelIndex, firstLevelIndex)); }
void LevelManager::LoadFirstLevel() { LoadLevel(firstLevelIndex); }
void LevelManager::LoadTutorialLevel() { LoadLevel(tutorialLevelIndex); }
int LevelManager::GetCurLevel() const { return Store::GetInt(SaveKeys::CurrentLevel, 1); }

void LevelManager::SetFill(float value) {
    if (auto* fill = loadingBarFillIMG.Get()) fill->SetFillAmount(std::clamp(value, 0.0f, 1.0f));
}

engine::Routine LevelManager::LoadAsynchronously(int sceneIndex) {
    OnLoadStart.Invoke();
    SetFill(0);
    co_await engine::Wait(0.5f);
    auto* scenes = engine::SceneManager::Instance();
    // The null test comes first, so the scene count is read only when there is a scene manager. An
    // unknown index and a load that returns nothing both end in the branch below.
    const bool known = scenes && sceneIndex >= 0 && sceneIndex < scenes->SceneCountInBuild();
    auto op = known ? scenes->LoadSceneAsync(sceneIndex) : nullptr;
    if (!op) {
        // An index outside the scene list: the game stays where it is and stays playable.
        engine::Log::Error("Level " + std::to_string(sceneIndex) +
                           " could not be loaded; staying in the current scene.");
        // Cleared before OnLoadEnd is raised, so its listeners see IsLoading as false and may
        // request another load.
        loading = false;
        OnLoadEnd.Invoke();
        if (auto* screen = loadingScreenUIEG.Get()) screen->Hide();
        co_return;
    }
    while (!op->IsDone()) {
        // Progress of 0.9 already fills the bar: 0.45 shows as half, and SetFill clamps anything
        // higher to 1.
        SetFill(op->progress / 0.9f);
        co_await engine::NextFrame();
    }
    SetFill(1);
    loading = false;
    OnLoadEnd.Invoke();
    if (auto* screen = loadingScreenUIEG.Get()) screen->Hide();
    const int level = Store::GetInt(SaveKeys::CurrentLevel, 1);
    // Listeners receive the running level number, not the scene index, and the intro does not
    // count as a level start.
    if (sceneIndex != cinematicIntroIndex) OnLevelStart.Invoke(level);
}

// Sends the stored progress back to the first level but leaves CurrentLevel alone, so the
// numbering continues into the next round. The writes are not flushed here; OnLevelFinished does
// that after adding its own.
void LevelManager::ResetCycle() {
    // Without the upgrades manager the stored index is reset directly.
    if (VacuumUpgradesManager* upgrades = VacuumUpgradesManager::Instance.Get()) upgrades->ResetUpgradeLevel();
    else Store::SetInt(SaveKeys::UpgradeIndex, 0);
    Store::SetInt(SaveKeys::LevelOneIntroPlayed, 0);
    Store::SetInt(SaveKeys::ThanksForPlayingPopup, 1);
    Store::SetInt(SaveKeys::LevelIndex, firstLevelIndex);
}

void LevelManager::OnLevelFinished() {
    // A level end raised again while its next level loads must not count it twice.
    if (loading) {
        engine::Log::Warning("Level end ignored: the next level is already loading.");
        return;
    }
    if (SFXManager* sfx = SFXManager::Instance.Get(); sfx && winSFX) sfx->PlayClip(winSFX);
    auto* scenes = engine::SceneManager::Instance();
    const int b = scenes ? scenes->ActiveBuildIndex() : -1;
    const int c = Store::GetInt(SaveKeys::CurrentLevel, 1);
    if (b == lastLevelIndex) {
        ResetCycle();
        // Only the first completion is recorded; later rounds keep these values, which OnStart
        // compares with `lastLevelIndex` to notice added levels.
        if (!(Store::GetInt(SaveKeys::PlayerFinishedTheDemo, 0) > 0)) {
            Store::SetInt(SaveKeys::LastSavedLevelIndex, lastLevelIndex);
            const VacuumUpgradesManager* upgrades = VacuumUpgradesManager::Instance.Get();
            Store::SetInt(SaveKeys::LastSavedVacuumIndex, upgrades ? std::max(upgrades->GetLastUpgradeIndex(), 0) : 0);
            Store::SetInt(SaveKeys::PlayerFinishedTheDemo, 1);
            Store::SetInt(SaveKeys::LastSavedLevel, c);
        }
    } else {
        // Build order is play order: with the default indices, ending scene 4 stores 5, and ending
        // the tutorial at 2 stores the first level, 3.
        Store::SetInt(SaveKeys::LevelIndex, b + 1);
    }
    Store::SetInt(SaveKeys::CurrentLevel, c + 1);
    // Flushed before the load begins, so a game closed on the loading screen resumes at the new
    // level.
    Store::Flush();
    NextLevel();
}

// Rebuilds the store for continuing past the old last level. Everything worth keeping is read into
// locals first, because DeleteAll removes every key; a new setting that must survive has to be
// added to the kept list.
void LevelManager::UpdateProgressToNewVersion() {
    engine::Log::Info("<color=cyan> Update detected! </color>");
    const int vacuum = Store::GetInt(SaveKeys::LastSavedVacuumIndex, 0);
    const int levelIndex = Store::GetInt(SaveKeys::LastSavedLevelIndex, 0);
    const int level = Store::GetInt(SaveKeys::LastSavedLevel, 0);
    struct Kept {
        const std::string& key;
        int value;
    };
    // A key that was never stored is written back with the default given here, so music and sound
    // come out as 1 and the other entries as 0.
    Kept kept[] = {
        {SaveKeys::FinishedTutorialLevel, Store::GetInt(SaveKeys::FinishedTutorialLevel, 0)},
        {SaveKeys::MusicState, Store::GetInt(SaveKeys::MusicState, 1)},
        {SaveKeys::SFXState, Store::GetInt(SaveKeys::SFXState, 1)},
        {SaveKeys::CannonTutorial, Store::GetInt(SaveKeys::CannonTutorial, 0)},
        {SaveKeys::FactoryTutorial, Store::GetInt(SaveKeys::FactoryTutorial, 0)},
        {SaveKeys::PlayerRatedTheGame, Store::GetInt(SaveKeys::PlayerRatedTheGame, 0)},
        {SaveKeys::LevelOneIntroPlayed, Store::GetInt(SaveKeys::LevelOneIntroPlayed, 0)},
        {SaveKeys::MovementTutorialCompleted, Store::GetInt(SaveKeys::MovementTutorialCompleted, 0)},
        {SaveKeys::WatchedCinematic, Store::GetInt(SaveKeys::WatchedCinematic, 0)},
        {SaveKeys::HatsIntroduced, Store::GetInt(SaveKeys::HatsIntroduced, 0)},
    };
    // These keys are put together inside the loop, so they are held by value, unlike the
    // references in `Kept`. A count of 3 reads the suffixes 0, 1 and 2.
    std::vector<std::pair<std::string, int>> hatStates;
    if (const HatsManager* hats = HatsManager::Instance.Get())
        for (int i = 0; i < hats->GetHatsCount(); ++i) {
            const std::string key = SaveKeys::HatState + std::to_string(i);
            hatStates.emplace_back(key, Store::GetInt(key, 0));
        }
    // The demo mark goes too, so OnStart does not take the update branch again until the last
    // level is completed once more.
    Store::DeleteAll();
    // The upgrade index is back in the store before the manager is told to refresh.
    Store::SetInt(SaveKeys::UpgradeIndex, vacuum);
    if (VacuumUpgradesManager* upgrades = VacuumUpgradesManager::Instance.Get()) upgrades->RefreshUpgrade();
    // Both saved values describe the level that was completed, so play resumes one further: scene
    // 6 and level 12 become 7 and 13. The index matches the one OnStart loads.
    Store::SetInt(SaveKeys::LevelIndex, levelIndex + 1);
    Store::SetInt(SaveKeys::CurrentLevel, level + 1);
    for (const Kept& k : kept) Store::SetInt(k.key, k.value);
    for (const auto& [key, state] : hatStates) Store::SetInt(key, state);
    // The rewrite lands in one transaction, so a kill now cannot lose the kept progress.
    Store::Flush();
}

}  // namespace game
