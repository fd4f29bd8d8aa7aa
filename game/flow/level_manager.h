#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class UIElementGroup;
class UIImage;
}  // namespace engine

namespace game {

class SFXClip;

using OnLevelStartEvent = engine::Event<int>;

// Chooses the scene to play, loads it behind the loading screen and announces the phases of a
// level. Lives on the global manager object, so it outlives every level.
class LevelManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelManager>& type);
    static inline engine::Ref<LevelManager> Instance;

    int firstLevelIndex = 3;
    int lastLevelIndex = 6;
    int cinematicIntroIndex = 1;
    int tutorialLevelIndex = 2;
    engine::Ref<engine::UIElementGroup> loadingScreenUIEG;
    engine::Ref<engine::UIImage> loadingBarFillIMG;
    const SFXClip* winSFX = nullptr;

    engine::Event<> OnLoadStart;
    engine::Event<> OnLoadEnd;
    OnLevelStartEvent OnLevelStart;
    engine::Event<> OnLevelEnd;

    void LoadLevel(int sceneIndex);
    void NextLevel();
    void LoadFirstLevel();
    void LoadTutorialLevel();
    int GetCurLevel() const;
    void ResetCycle();
    void UpdateProgressToNewVersion();
    bool IsLoading() const { return loading; }

    // Frame rate for a device with this much memory (MB).
    static int FrameRateForMemory(int megabytes);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine LoadAsynchronously(int sceneIndex);
    void OnLevelFinished();
    void SetFill(float value);

    engine::RoutineHandle loadingRoutine;
    bool loading = false;
};

}  // namespace game
