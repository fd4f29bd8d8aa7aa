/*
 * Runs the whole level flow with seven small scenes and a global object built from a template, and
 * checks which scene loads, what is stored and which events fire. A test fills the store, calls
 * StartGame to spawn the global object and load a scene, then steps time until the load it
 * triggers is over. FlowRecorder and the probes in the scenes write to one shared journal, which
 * gives the order of phase events and scene starts. The store keeps its values from one start to
 * the next, so a second StartGame acts like a later run of the game.
 */
#include "game/flow/level_manager.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/startup.h"
#include "engine/assets/project_settings.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element_group.h"
#include "engine/ui/ui_image.h"
#include "game/common/global_manager.h"
#include "game/common/save_keys.h"
#include "game/flow/level_trigger.h"
#include "game/player/input_manager.h"
#include "tests/support/probe.h"

using engine::Store;
using game::LevelManager;
using game::SaveKeys;
using testsupport::Journal;

namespace {

// A missing screen also reads as "hidden", so the recorder's listeners can call this without a
// check of their own.
std::string Visible() {
    const auto* screen = LevelManager::Instance->loadingScreenUIEG.Get();
    return screen && screen->IsVisible() ? "shown" : "hidden";
}
float Fill() { return LevelManager::Instance->loadingBarFillIMG->FillAmount(); }

// Sits on the global object next to the level manager and writes its phase events to the
// journal, with the loading screen's state at each.
class FlowRecorder : public engine::Component {
public:
    // Empty because the recorder has no fields to be filled from JSON.
    static void Describe(engine::TypeBuilder<FlowRecorder>&) {}

protected:
    // LevelManager::Instance must be set by now; the template lists the level manager ahead of the
    // recorder. The texts begin with "load " or "level " because Events() selects entries by those
    // beginnings.
    void OnCreate() override {
        LevelManager* m = LevelManager::Instance.Get();
        m->OnLoadStart.AddListener([] { Journal().push_back("load start, screen " + Visible()); });
        m->OnLoadEnd.AddListener([] { Journal().push_back("load end"); });
        m->OnLevelStart.AddListener(
            [](int level) { Journal().push_back("level start " + std::to_string(level)); });
    }
};

// Scene 1 is the intro, 2 the tutorial and 3 to 6 the levels that repeat; scene 0 is the start-up
// scene. The loading screen begins inactive with an empty bar, so a test that sees it shown or
// filled knows the level manager did it.
const char* kGlobal = R"({ "objects": [ { "id": "global", "name": "GlobalManager", "components": [
    { "type": "GlobalManager" },
    { "type": "LevelManager", "firstLevelIndex": 3, "lastLevelIndex": 6, "cinematicIntroIndex": 1,
      "tutorialLevelIndex": 2, "loadingScreenUIEG": "#loading:UIElementGroup",
      "loadingBarFillIMG": "#fill:UIImage" },
    { "type": "FlowRecorder" },
    { "type": "VacuumUpgradesManager",
      "upgrades": [ "@data/upgrades/u1.json", "@data/upgrades/u2.json", "@data/upgrades/u3.json" ] },
    { "type": "InputManager", "joystick": "#stick", "currentMoveInput": "UI_Joystick" } ],
  "children": [
    { "id": "loading", "name": "Loading", "active": false, "components": [ { "type": "UIElementGroup" } ],
      "children": [ { "id": "fill", "name": "Fill", "components": [ { "type": "UIImage", "fillAmount": 0 } ] } ] },
    { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ], "children": [
      { "id": "stick", "name": "Stick", "components": [ { "type": "RectTransform" },
          { "type": "FixedJoystick", "background": "#ring:RectTransform", "handle": "#knob:RectTransform" } ],
        "children": [ { "id": "ring", "name": "Ring", "components": [ { "type": "RectTransform" } ],
          "children": [ { "id": "knob", "name": "Knob", "components": [ { "type": "RectTransform" } ] } ] } ] } ] } ] } ] })";

class LevelFlowTest : public testsupport::WorldTest {
protected:
    // The template names FlowRecorder as a component type, so the type has to be registered before
    // StartGame spawns the template.
    LevelFlowTest() { engine::TypeRegistry::Instance().Register<FlowRecorder>("FlowRecorder"); }
    // Writes the scenes so that the number in each file name equals its build index:
    // scenes/s4.json is entry 4 of the list. The project file has to be written before
    // ProjectSettings::Load() reads it.
    void SetUp() override {
        std::string list;
        for (int i = 0; i <= 6; ++i) {
            const std::string n = std::to_string(i);
            // Scene 0 is the empty start-up scene; the others are levels that report their start.
            WriteAsset("scenes/s" + n + ".json", i == 0 ? R"({ "objects": [] })" : R"({ "objects": [
              { "name": "Scene )" + n + R"(", "components": [
                  { "type": "Probe", "label": "s)" + n + R"(", "logUpdates": false } ] },
              { "name": "End", "components": [ { "type": "LevelTrigger" } ] } ] })");
            // No separator goes before the first entry, which keeps the list valid JSON.
            list += (i ? ", " : "") + std::string("\"scenes/s") + n + ".json\"";
        }
        WriteAsset("project.json", R"({ "scenes": [)" + list + "] }");
        WriteAsset("templates/GlobalManager.json", kGlobal);
        for (const char* u : {"u1", "u2", "u3"})
            WriteAsset(std::string("data/upgrades/") + u + ".json", R"({ "type": "VacuumUpgrade" })");
        engine::ProjectSettings::Load();
        // A fixed memory size keeps the frame rate chosen by the level manager independent of the
        // machine running the tests.
        engine::Application::SetSystemMemoryOverride(4096);
    }
    // The global object's instance and the application settings are not members of the fixture, so
    // they are put back here before another test sees them.
    void TearDown() override {
        game::GlobalManager::Instance.Reset();
        engine::Application::SetSystemMemoryOverride(0);
        engine::Application::SetTargetFrameRate(60);
    }

    // The start of a run, as the runner does it: the global object is spawned from its template
    // before the first scene loads, and starts with that scene.
    void StartGame(int startScene = 0) {
        // Drops the reference to an earlier run's object, so the check after the spawn can pass
        // only with a new one.
        game::GlobalManager::Instance.Reset();
        Journal().clear();
        engine::RunBeforeSceneLoad();
        ASSERT_TRUE(game::GlobalManager::Instance);
        global = &game::GlobalManager::Instance->sceneObject;
        manager = LevelManager::Instance.Get();
        ASSERT_NE(manager, nullptr);
        // The global object already exists at this point, so the first scene's load finds the
        // level manager in place. With the default, scene 0, the manager then picks the scene to
        // go on with.
        ASSERT_TRUE(scenes->LoadScene(startScene));
    }
    // Adds to what is stored and replaces equal keys, without clearing the rest. Tests rely on
    // this when they put kPlaying first and their own values on top.
    void SetStore(const std::map<std::string, int>& values) {
        for (const auto& [key, value] : values) Store::SetInt(key, value);
    }
    // Long enough for the 0.5 s wait, the load's frames and the screen's hide.
    void RunLoad() { Step(1.5f); }
    int Active() const { return scenes->ActiveBuildIndex(); }
    // Valid only while a level scene is loaded. Scene 0 has no "End" object, and the result of
    // Find is used unchecked.
    game::LevelTrigger* Trigger() { return Find("End")->GetComponent<game::LevelTrigger>(); }
    bool InputOn() { return game::InputManager::Instance->InputEnabled(); }
    // The phase events and the level scenes' starts, in order.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const std::string& e : testsupport::TakeJournal())
            if (e.rfind("start ", 0) == 0 || e.rfind("load ", 0) == 0 || e.rfind("level ", 0) == 0)
                out.push_back(e);
        return out;
    }

    engine::SceneObject* global = nullptr;
    LevelManager* manager = nullptr;
};

// The two marks that take start-up past the intro and the tutorial to the stored level.
const std::map<std::string, int> kPlaying = {{SaveKeys::WatchedCinematic, 1},
                                             {SaveKeys::FinishedTutorialLevel, 1}};

TEST_F(LevelFlowTest, FrameRateFollowsTheDeviceMemory) {
    struct Case { int megabytes, fps; };
    // Each pair sits on either side of a limit: 1023 gives 30 and 1024 gives 40, 2047 gives 40 and
    // 2048 gives 60.
    for (const Case& c : {Case{512, 30}, Case{1023, 30}, Case{1024, 40}, Case{2047, 40},
                          Case{2048, 60}, Case{8192, 60}}) {
        SCOPED_TRACE(testing::Message() << c.megabytes << " MB");
        engine::Application::SetSystemMemoryOverride(c.megabytes);
        // Resets the rate, so a value left by the case before can't pass for one the new manager
        // has set.
        engine::Application::SetTargetFrameRate(0);
        // No time is stepped after this, so the rate must be set while the component is being
        // added.
        World().CreateObject("Manager").AddComponent<LevelManager>();
        EXPECT_EQ(engine::Application::TargetFrameRate(), c.fps);
    }
}

TEST_F(LevelFlowTest, StartUpPicksIntroTutorialOrTheStoredLevel) {
    using Values = std::map<std::string, int>;
    struct Case { const char* what; Values store; int scene; bool migrates; bool warns; };
    // Without the intro mark scene 1 loads, and with that mark alone scene 2. A CurrentLevel of 2
    // replaces the missing tutorial mark, and with no LevelIndex the first level, 3, loads. Of the
    // two stores with a finished game, the one that ended at 6, the last level here, keeps its
    // LevelIndex of 5. The one that ended at 4 has new levels ahead, so it migrates to 4 + 1 = 5.
    // Indices 42 and 0 are no levels and fall back to 3 with a warning.
    const Case cases[] = {
        {"fresh store", {}, 1, false, false},
        {"intro watched", {{SaveKeys::WatchedCinematic, 1}}, 2, false, false},
        {"tutorial skipped past level 1",
         {{SaveKeys::WatchedCinematic, 1}, {SaveKeys::CurrentLevel, 2}}, 3, false, false},
        {"stored level", {{SaveKeys::WatchedCinematic, 1}, {SaveKeys::FinishedTutorialLevel, 1},
                          {SaveKeys::LevelIndex, 5}}, 5, false, false},
        {"old build finished at its last level",
         {{SaveKeys::WatchedCinematic, 1}, {SaveKeys::FinishedTutorialLevel, 1},
          {SaveKeys::LevelIndex, 5}, {SaveKeys::PlayerFinishedTheDemo, 1},
          {SaveKeys::LastSavedLevelIndex, 6}}, 5, false, false},
        {"old build with fewer levels",
         {{SaveKeys::WatchedCinematic, 1}, {SaveKeys::FinishedTutorialLevel, 1},
          {SaveKeys::PlayerFinishedTheDemo, 1}, {SaveKeys::LastSavedLevelIndex, 4}}, 5, true, false},
        {"damaged level index", {{SaveKeys::WatchedCinematic, 1}, {SaveKeys::FinishedTutorialLevel, 1},
                                 {SaveKeys::LevelIndex, 42}}, 3, false, true},
        {"level index of the start-up scene",
         {{SaveKeys::WatchedCinematic, 1}, {SaveKeys::FinishedTutorialLevel, 1},
          {SaveKeys::LevelIndex, 0}}, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store::DeleteAll();
        SetStore(c.store);
        log.Clear();
        StartGame();
        // Input has to be off as soon as the start-up load is requested, and on again once the
        // load is over.
        EXPECT_FALSE(InputOn());
        RunLoad();
        EXPECT_EQ(Active(), c.scene);
        EXPECT_TRUE(InputOn());
        EXPECT_EQ(log.Count(engine::LogLevel::Information, "<color=cyan> Update detected! </color>"),
                  c.migrates ? 1 : 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warns ? 1 : 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        // The global object survives scene loads, so it must be removed here, or the next case
        // would run beside the old manager.
        World().DestroyImmediate(global);
    }
}

TEST_F(LevelFlowTest, StartedOutsideTheStartUpSceneNothingLoads) {
    SetStore(kPlaying);
    StartGame(4);
    RunLoad();
    EXPECT_EQ(Active(), 4);
    EXPECT_TRUE(InputOn());
    // The lone entry is the scene's own start: no phase event fires, because no load was
    // requested.
    EXPECT_EQ(Events(), std::vector<std::string>{"start s4"});
    // The level end is still handled there.
    Trigger()->LevelCompleted();
    RunLoad();
    // The next level follows from the scene being played, 4 + 1 = 5; the test itself stored no
    // LevelIndex.
    EXPECT_EQ(Active(), 5);
}

TEST_F(LevelFlowTest, LoadShowsTheScreenAndTheBarFollowsTheLoad) {
    SetStore(kPlaying);
    SetStore({{SaveKeys::LevelIndex, 4}, {SaveKeys::CurrentLevel, 3}});
    StartGame();
    EXPECT_EQ(Visible(), "shown");
    std::vector<float> fills;
    float elapsed = 0, lastZeroAt = 0;
    // 90 frames of 1/60 s make the same 1.5 s that RunLoad steps, but one at a time, so the bar
    // can be read in each frame.
    for (int i = 0; i < 90; ++i) {
        Frame();
        elapsed += 1.0f / 60;
        fills.push_back(Fill());
        // Ends up holding the time of the last frame with an empty bar, which must not come before
        // the half second is over.
        if (Fill() == 0) lastZeroAt = elapsed;
    }
    // The small margin allows for rounding from adding 1/60 many times.
    EXPECT_GE(lastZeroAt, 0.5f - 1e-3f);  // nothing shown during the first half second
    for (size_t i = 1; i < fills.size(); ++i) {
        EXPECT_GE(fills[i], fills[i - 1]);
        EXPECT_LE(fills[i], 1.0f);
    }
    // Partial progress is shown on the way (0.3 and 0.6 of 0.9 come through as thirds).
    EXPECT_NE(std::find_if(fills.begin(), fills.end(), [](float f) { return f > 0.3f && f < 0.4f; }),
              fills.end());
    EXPECT_EQ(fills.back(), 1.0f);
    EXPECT_EQ(Active(), 4);
    EXPECT_EQ(Visible(), "hidden");
    // The new level's components have started before the end of the load is announced.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen shown", "start s4",
                                                  "load end", "level start 3"}));
}

TEST_F(LevelFlowTest, TheIntroLoadsWithoutTheLoadingScreenOrALevelStart) {
    StartGame();
    // Checked in each frame, since a screen that flashed up briefly would be missed by a look at
    // the end.
    for (int i = 0; i < 90; ++i) {
        Frame();
        EXPECT_EQ(Visible(), "hidden");
    }
    EXPECT_EQ(Active(), 1);
    // The load events fire for the intro as well; only the level start is left out.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen hidden", "start s1",
                                                  "load end"}));
    // The intro's end loads the tutorial, which is a level.
    manager->LoadTutorialLevel();
    EXPECT_EQ(Visible(), "shown");
    RunLoad();
    EXPECT_EQ(Active(), 2);
    // No CurrentLevel has been stored here, and the tutorial is reported as level 1.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen shown", "start s2",
                                                  "load end", "level start 1"}));
}

TEST_F(LevelFlowTest, FinishingAMiddleLevelStoresTheNextAndLoadsIt) {
    SetStore(kPlaying);
    SetStore({{SaveKeys::LevelIndex, 5}, {SaveKeys::CurrentLevel, 4}, {SaveKeys::CheckpointIndex, 2},
              {SaveKeys::LevelChestTaken, 1}, {SaveKeys::GoldKey(), 70}});
    StartGame();
    RunLoad();
    ASSERT_EQ(Active(), 5);
    // Throws away the start-up entries, so the list at the end holds the second load alone.
    Events();
    Trigger()->LevelCompleted();
    EXPECT_FALSE(InputOn());
    // Read before any time passes: the next level, 5 + 1 = 6, is stored when the level ends, not
    // when the next scene has loaded. If the game closes during the load, the finished level still
    // counts.
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelIndex), 6);
    EXPECT_EQ(Store::GetInt(SaveKeys::CurrentLevel), 5);
    // A checkpoint index or a taken chest belongs to one level. Left in the store, index 2 would
    // place the player at the next level's third checkpoint.
    EXPECT_FALSE(Store::HasKey(SaveKeys::CheckpointIndex));
    EXPECT_FALSE(Store::HasKey(SaveKeys::LevelChestTaken));
    EXPECT_EQ(Store::GetInt(SaveKeys::GoldKey()), 70);  // progress across levels stays
    // The new values and the removed keys must already be flushed when the call returns.
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    RunLoad();
    EXPECT_EQ(Active(), 6);
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen shown", "start s6",
                                                  "load end", "level start 5"}));
}

TEST_F(LevelFlowTest, FinishingTheLastLevelRestartsTheCycleAndRecordsTheDemoOnce) {
    SetStore(kPlaying);
    SetStore({{SaveKeys::LevelIndex, 6}, {SaveKeys::CurrentLevel, 4}, {SaveKeys::UpgradeIndex, 2},
              {SaveKeys::LevelOneIntroPlayed, 1}});
    StartGame();
    RunLoad();
    ASSERT_EQ(Active(), 6);
    Trigger()->LevelCompleted();
    // After the last scene, 6, the index wraps to the first level, 3, while CurrentLevel goes on
    // counting from 4 to 5.
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelIndex), 3);
    EXPECT_EQ(Store::GetInt(SaveKeys::CurrentLevel), 5);
    // The default of -1 tells a stored 0 from a missing key: the reset writes 0 and does not
    // delete.
    EXPECT_EQ(Store::GetInt(SaveKeys::UpgradeIndex, -1), 0);
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelOneIntroPlayed, -1), 0);
    EXPECT_EQ(Store::GetInt(SaveKeys::ThanksForPlayingPopup), 1);
    EXPECT_EQ(Store::GetInt(SaveKeys::PlayerFinishedTheDemo), 1);
    // These two record the level just finished, scene 6 and number 4, and not the values the new
    // cycle begins with. Migration continues from them.
    EXPECT_EQ(Store::GetInt(SaveKeys::LastSavedLevelIndex), 6);
    EXPECT_EQ(Store::GetInt(SaveKeys::LastSavedLevel), 4);
    // The game has three vacuum upgrades: the last one's index is what a later build restores.
    EXPECT_EQ(Store::GetInt(SaveKeys::LastSavedVacuumIndex, -1), 2);
    // The stored index counts from 0 and the level from 1, so index 0 reads as level 1. The
    // manager must show the reset at once, without a restart.
    EXPECT_EQ(game::VacuumUpgradesManager::Instance->GetCurUpgradeLevel(), 1);
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    RunLoad();
    EXPECT_EQ(Active(), 3);

    // Round two: only the cycle is reset, the first finish stays recorded.
    manager->LoadLevel(6);
    RunLoad();
    // The first finish left 0 here, so another value is needed to see that the second finish
    // resets it again.
    Store::SetInt(SaveKeys::UpgradeIndex, 1);
    Trigger()->LevelCompleted();
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelIndex), 3);
    EXPECT_EQ(Store::GetInt(SaveKeys::CurrentLevel), 6);
    EXPECT_EQ(Store::GetInt(SaveKeys::UpgradeIndex, -1), 0);
    // The second finish came at level number 5, so a record written again would no longer read 4.
    EXPECT_EQ(Store::GetInt(SaveKeys::LastSavedLevel), 4);
    RunLoad();
    EXPECT_EQ(Active(), 3);
}

TEST_F(LevelFlowTest, MigrationKeepsTheListedProgressFlushedAndRunsOnce) {
    // MusicState and SFXState are stored as 0, so a missing key must not pass for them; the check
    // below reads with a default of -1.
    const std::map<std::string, int> kept = {
        {SaveKeys::FinishedTutorialLevel, 1}, {SaveKeys::MusicState, 0}, {SaveKeys::SFXState, 0},
        {SaveKeys::CannonTutorial, 1}, {SaveKeys::FactoryTutorial, 1}, {SaveKeys::PlayerRatedTheGame, 1},
        {SaveKeys::LevelOneIntroPlayed, 1}, {SaveKeys::MovementTutorialCompleted, 1},
        {SaveKeys::WatchedCinematic, 1}, {SaveKeys::HatsIntroduced, 1}};
    SetStore(kept);
    // LevelIndex 3 and CurrentLevel 9 are there to be overwritten: the results must come from the
    // LastSaved values, 4 + 1 = 5 and 7 + 1 = 8. The quest key stands for progress that is not on
    // the kept list.
    SetStore({{SaveKeys::LastSavedVacuumIndex, 2}, {SaveKeys::LastSavedLevelIndex, 4},
              {SaveKeys::LastSavedLevel, 7}, {SaveKeys::PlayerFinishedTheDemo, 1},
              {SaveKeys::LevelIndex, 3}, {SaveKeys::CurrentLevel, 9}, {SaveKeys::QuestIdPrefix + "0", 5}});
    StartGame();
    // RunLoad has not been called yet, so migration has to finish, flush included, within the
    // start itself.
    EXPECT_FALSE(Store::Instance().HasPendingChanges());  // flushed as one change
    for (const auto& [key, value] : kept) EXPECT_EQ(Store::GetInt(key, -1), value) << key;
    EXPECT_EQ(Store::GetInt(SaveKeys::UpgradeIndex, -1), 2);
    EXPECT_EQ(game::VacuumUpgradesManager::Instance->GetCurUpgradeLevel(), 3);  // re-read at once
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelIndex), 5);
    EXPECT_EQ(Store::GetInt(SaveKeys::CurrentLevel), 8);
    // Removing PlayerFinishedTheDemo matters most: with it still stored, the next start could
    // migrate again and move the player on a second time.
    for (const std::string& gone : {SaveKeys::LastSavedVacuumIndex, SaveKeys::LastSavedLevelIndex,
                                    SaveKeys::LastSavedLevel, SaveKeys::PlayerFinishedTheDemo,
                                    SaveKeys::QuestIdPrefix + "0"})
        EXPECT_FALSE(Store::HasKey(gone)) << gone;
    RunLoad();
    EXPECT_EQ(Active(), 5);

    // The next start-up goes straight to the migrated level.
    World().DestroyImmediate(global);
    StartGame();
    RunLoad();
    EXPECT_EQ(Active(), 5);
    EXPECT_EQ(Store::GetInt(SaveKeys::CurrentLevel), 8);
    // The log was not cleared between the two starts, so a count of 1 shows that the second did
    // not migrate.
    EXPECT_EQ(log.Count(engine::LogLevel::Information, "Update detected!"), 1);
}

TEST_F(LevelFlowTest, RequestsDuringALoadDoNotLoadOrCountTwice) {
    SetStore(kPlaying);
    SetStore({{SaveKeys::LevelIndex, 4}, {SaveKeys::CurrentLevel, 2}});
    StartGame();
    // The request is dropped with a warning, not queued: scene 4 loads and 5 does not follow it.
    manager->LoadLevel(5);  // while the start-up load of 4 runs
    RunLoad();
    EXPECT_EQ(Active(), 4);
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen shown", "start s4",
                                                  "load end", "level start 2"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "ignored"), 1);

    // The end-of-level map fires twice, and a second level end arrives while the next loads.
    Trigger()->LevelCompleted();
    Trigger()->LevelCompleted();
    manager->OnLevelEnd.Invoke();
    // Three level ends arrived, two from the trigger and one straight from the event, but the
    // progress moved by one: 2 to 3 and scene 4 to 5.
    EXPECT_EQ(Store::GetInt(SaveKeys::CurrentLevel), 3);
    EXPECT_EQ(Store::GetInt(SaveKeys::LevelIndex), 5);
    RunLoad();
    EXPECT_EQ(Active(), 5);
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen shown", "start s5",
                                                  "load end", "level start 3"}));
    // Once loaded, the next request goes through.
    manager->LoadLevel(6);
    RunLoad();
    EXPECT_EQ(Active(), 6);
}

TEST_F(LevelFlowTest, AnUnknownSceneIndexIsOneErrorAndTheGameStaysPlayable) {
    SetStore(kPlaying);
    SetStore({{SaveKeys::LevelIndex, 4}});
    StartGame();
    RunLoad();
    Events();
    // The build indices end at 6, so there is no scene 42 to load.
    manager->LoadLevel(42);
    RunLoad();
    EXPECT_EQ(Active(), 4);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "42"), 1);
    EXPECT_EQ(Visible(), "hidden");
    EXPECT_TRUE(InputOn());
    // A failed load still reports its start and its end, so listeners waiting for the end are not
    // left hanging. No scene starts and no level start is announced.
    EXPECT_EQ(Events(), (std::vector<std::string>{"load start, screen shown", "load end"}));
    // A manager that still thought itself busy after the failure would ignore this request.
    manager->LoadLevel(5);
    RunLoad();
    EXPECT_EQ(Active(), 5);
}

}  // namespace
