// The way in as shipped, from a fresh store: the start-up scene, the cinematic intro watched or
// skipped, the tutorial's end with the character walking onto the boat, and the first themed
// level reached by boat on the first visit only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/startup.h"
#include "engine/assets/scene_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/vcam/virtual_camera.h"
#include "game/audio/music_manager.h"
#include "game/camera/camera_rig.h"
#include "game/cinematics/intro_controller.h"
#include "game/devices/platforms.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hints_manager.h"
#include "game/inventory/inventory.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/requirements_quest.h"
#include "game/scenarios/grass_intro.h"
#include "game/scenarios/tutorial_level_manager.h"
#include "game/vacuum/vacuum_upgrade_shop.h"
#include "game/vacuum/vacuum_upgrades_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Store;

// Plays the way into the game from the start-up scene to the first level, with build index 1 for
// the intro, 2 for the tutorial and 3 for the first level. Each test sets the store keys for the
// situation it wants, calls StartGame, and lets RunUntilScene run the world until the expected
// scene is up. From there it steps time in seconds and checks scene objects and store keys. Keys
// go in through a scripted source lent to the host, and the shipped assets are linked into the
// test's own asset folder.
class GuidanceLevelsTest : public testsupport::WorldTest {
protected:
    GuidanceLevelsTest() : WorldTest(Full()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
        // The host borrows a pointer to the member keys. It is built by the time this body runs,
        // and the destructor has to take the pointer back.
        Host().Input()->SetSource(&keys);
    }
    ~GuidanceLevelsTest() override {
        // Members are destroyed before the base fixture, so without this the host would still
        // point at a dead key source while it shuts down.
        Host().Input()->SetSource(nullptr);
        std::error_code ec;
        // Each entry is a symbolic link, and remove deletes the link itself, not the shipped
        // folder behind it. The error_code form keeps a failed removal from throwing out of the
        // destructor.
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::remove(assetsDir / dir, ec);
    }

    // Starts the game as it starts: the global manager, then the start-up scene, which leads on.
    void StartGame() {
        engine::RunBeforeSceneLoad();
        scenes->LoadScene(0);
    }
    int Scene() { return scenes->ActiveBuildIndex(); }
    // Runs until the scene with this build index has loaded and started; false after `seconds`.
    bool RunUntilScene(int index, float seconds) {
        // The time limit counts only these 0.05 s steps; success adds another 0.1 s. The check
        // comes before the step, so a scene that arrives in the very last step still gives false.
        for (float t = 0; t < seconds; t += 0.05f) {
            // The build index can already be the new one while the load is still finishing, so
            // both conditions are needed.
            if (Scene() == index && !scenes->IsLoading()) {
                Step(0.1f);
                return true;
            }
            Step(0.05f);
        }
        return false;
    }
    // The key is down for one whole frame and up for the next, so the game sees both the press and
    // the release.
    void PressKey(const char* key) {
        keys.PressKey(key);
        Frame();
        keys.ReleaseKey(key);
        Frame();
    }
    template <class T>
    T* The() {
        return World().FindFirstOfType<T>(true);
    }
    // Gives false when there is no input manager yet, instead of reaching through an empty
    // instance.
    bool InputOn() {
        return game::InputManager::Instance && game::InputManager::Instance->InputEnabled();
    }

    engine::ScriptedInput keys;
};

TEST_F(GuidanceLevelsTest, FreshStoreWatchesTheIntroWhichCountsOnlyOnceItHandsOver) {
    StartGame();
    ASSERT_TRUE(RunUntilScene(1, 3));
    Step(4.0f);
    game::CinematicIntroController* intro = The<game::CinematicIntroController>();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->IsShaking());
    // Quit now and the intro shows again at the next start.
    EXPECT_FALSE(Store::HasKey("WATCHED_CINEMATIC"));
    // About seven seconds into the intro the shaking is over and the pulled apple has been
    // switched off.
    Step(3.0f);
    EXPECT_FALSE(intro->mainAppleTransform->ActiveSelf())
        << "the pulled apple flew into the nozzle";
    ASSERT_TRUE(RunUntilScene(2, 8));
    EXPECT_EQ(Store::GetInt("WATCHED_CINEMATIC"), 1);
    EXPECT_TRUE(InputOn());
}

// Skipped at its first frame, while its apples shake, and while its music fades.
class IntroSkipTest : public GuidanceLevelsTest, public testing::WithParamInterface<float> {};

// Runs once for each start moment. The intro is awaited frame by frame, because RunUntilScene
// would wait for the load to end and then run 0.1 s more, missing the first frame.
TEST_P(IntroSkipTest, SkippingTheIntroHandsOverWithInputOnAndTheMusicPlaying) {
    StartGame();
    // The first frame of the intro comes while the level manager still finishes its load.
    for (int i = 0; i < 300 && Scene() != 1; ++i) Frame();
    ASSERT_EQ(Scene(), 1);
    Step(GetParam());
    // The intro must still be running, or the key press would prove nothing. With 9.3 s this also
    // shows that an unskipped intro lasts longer than that.
    ASSERT_EQ(Scene(), 1);
    PressKey("space");
    // Skipped at 4 s, the tutorial must be up by about 7 s, well before the 9.3 s at which an
    // untouched intro still plays, so the skip is what ended it.
    ASSERT_TRUE(RunUntilScene(2, 3));
    EXPECT_EQ(Store::GetInt("WATCHED_CINEMATIC"), 1);
    EXPECT_TRUE(InputOn());
    Step(2.5f);
    game::MusicManager* music = The<game::MusicManager>();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->musicSource);
    EXPECT_TRUE(music->musicSource->IsPlaying());
    // A source faded down to silence can still count as playing, so the volume is checked too,
    // after 2.5 s in which it can come back up.
    EXPECT_GT(music->musicSource->volume, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Moments, IntroSkipTest, testing::Values(0.0f, 4.0f, 9.3f));

TEST_F(GuidanceLevelsTest,
       TutorialCharacterWalksOntoTheBoatWhichSailsToTheFirstLevelArrivingByBoat) {
    // With the intro marked as watched, the start-up scene leads straight to the tutorial. The 3 s
    // allowed below are too short for the intro to have played.
    Store::SetInt("WATCHED_CINEMATIC", 1);
    StartGame();
    ASSERT_TRUE(RunUntilScene(2, 3));
    game::TutorialLevelManager* tutorial = The<game::TutorialLevelManager>();
    ASSERT_NE(tutorial, nullptr);
    Step(0.5f);
    EXPECT_TRUE(tutorial->movementTutorialUIE->IsVisible());
    engine::SceneObject* gate = testsupport::FindAny(World(), "Dock Gate");
    EXPECT_GT(gate->transform.Position().y, 0.5f)
        << "the gate bars the pier until the ferryman is paid";
    auto* ferryman =
        testsupport::FindAny(World(), "Ferryman")->GetComponent<game::RequirementsQuest>();
    // Completes the quest without gathering or delivering its stones; the 3 s that follow let the
    // gate sink from above 0.5 to below -0.5.
    ferryman->ForceCompleteConsumption();
    Step(3.0f);
    EXPECT_LT(gate->transform.Position().y, -0.5f);
    EXPECT_EQ(Store::GetInt("HINT_1"), 1) << "the hint points at the boat once the way is open";

    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    engine::SceneObject* boarding = testsupport::FindAny(World(), "Level End");
    // The character's transform sits 1.1 above its feet, so this puts the feet on the pier.
    const engine::vec3 onPier = boarding->transform.Position() + engine::vec3(0, 1.1f, 0);
    player->Body()->Teleport(onPier, player->transform.Rotation());
    player->transform.SetPosition(onPier);
    Step(0.5f);
    ASSERT_TRUE(tutorial->IsBoarding());
    EXPECT_FALSE(player->IsControlled());
    EXPECT_EQ(Store::GetInt("FINISHED_TUTORIAL"), 1);
    // Hints are stored by number and the numbers are used again in other levels, so a HINT_1 left
    // here would count as triggered in the next one. It was 1 a moment ago, so its absence shows a
    // real removal.
    for (const char* key : {"QUEST_0", "RESOURCE_CONSUMER_0", "CHECKPOINT_INDEX", "LEVEL_CHEST_TAKEN", "HINT_0",
                            "HINT_1", "HINT_2", "HINT_3"})
        EXPECT_FALSE(Store::HasKey(key)) << key;

    const game::MovablePlatform* boat = tutorial->boat.Get();
    bool sailed = false;
    for (float t = 0; t < 12 && !sailed; t += 0.1f) {
        Step(0.1f);
        // Polled every 0.1 s so that the position below is taken close to the moment of departure,
        // with at most 12 s for the walk to the boat.
        sailed = boat->IsMoving();
    }
    ASSERT_TRUE(sailed) << "the character never reached its spot on the pier";
    const float zAtDeparture = player->transform.Position().z;
    Step(2.0f);
    EXPECT_GT(player->transform.Position().z, zAtDeparture + 1.0f)
        << "the boat left without its passenger";

    // The first level, first visit: the boat brings the character in under its own camera.
    ASSERT_TRUE(RunUntilScene(3, 15));
    game::GrassIntro* arrival = The<game::GrassIntro>();
    ASSERT_NE(arrival, nullptr);
    Step(0.5f);
    // Fetched again because the earlier pointer belongs to the tutorial's character, not to the
    // one in this level.
    player = game::RigidPlayerController::Instance.Get();
    EXPECT_TRUE(arrival->IsPlayingIntro());
    EXPECT_FALSE(player->IsControlled());
    EXPECT_FALSE(InputOn());
    EXPECT_EQ(game::CameraRig::Instance->GetActiveVCam(), arrival->boatVCam.Get());
    // The loop also ends when its 15 s run out, so the check after it decides whether the ride
    // really finished.
    for (float t = 0; t < 15 && arrival->IsPlayingIntro(); t += 0.1f) Step(0.1f);
    EXPECT_FALSE(arrival->IsPlayingIntro());
    EXPECT_TRUE(player->IsControlled());
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(Store::GetInt("LEVEL_ONE_INTRO_PLAYED"), 1);
    EXPECT_TRUE(arrival->movementTutorialUIE->IsVisible());
    // Ashore at the meadow's edge, beside the boat.
    EXPECT_NEAR(player->transform.Position().z, -8.1f, 1.0f);
}

// The tutorial's shop, played by hand: the ferryman's stones are beyond the first vacuum, the
// hints lead from the grass to the shop, from the vacuum bought to the rocks and from the stones
// to the ferryman, and the first level starts with the vacuum bought, its first shop selling the
// next one.
TEST_F(GuidanceLevelsTest, TheTutorialsShopSellsTheVacuumForTheFerrymansStonesWhichTheFirstLevelKeeps) {
    Store::SetInt("WATCHED_CINEMATIC", 1);
    StartGame();
    ASSERT_TRUE(RunUntilScene(2, 3));
    Step(0.5f);
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    auto standAt = [&](engine::vec3 feet, float seconds) {
        // Clears the speed left from the last place, so the character doesn't drift off the new
        // one.
        player->Body()->SetVelocity(engine::vec3(0));
        player->Body()->Teleport(feet + engine::vec3(0, 1.1f, 0), player->transform.Rotation());
        Step(seconds);
    };
    game::Inventory* inventory = game::Inventory::Instance.Get();
    auto kind = [&](const std::string& id) {
        for (const auto& e : inventory->resources)
            if (e.GetResource()->Id() == id) return e.GetResource();
        // All returns of a lambda must have the same type, and a bare nullptr would have its own.
        return static_cast<const game::Resource*>(nullptr);
    };
    const game::Resource* grass = kind("Grass");
    const game::Resource* stone = kind("Stone");
    ASSERT_TRUE(grass && stone);
    // Gives null when there is no arrow or it is switched off, so comparing the result with an
    // object checks both that the arrow is up and where it points.
    auto pointed = [] {
        const game::HintPointer* arrow = game::HintsManager::Instance->hintPointer.Get();
        return arrow && arrow->sceneObject.ActiveSelf() ? arrow->target.Get() : nullptr;
    };
    engine::SceneObject* rock = testsupport::FindAny(World(), "Boulder tutRock1");
    engine::SceneObject* shopObject = testsupport::FindAny(World(), "Vacuum Shop");
    engine::SceneObject* ferrymanObject = testsupport::FindAny(World(), "Ferryman");
    ASSERT_TRUE(rock && shopObject && ferrymanObject);
    auto* shop = shopObject->GetComponent<game::VacuumUpgradeShop>();
    ASSERT_NE(shop, nullptr);
    const engine::vec3 byRock = rock->transform.Position() + engine::vec3(0, 0, -0.8f);

    standAt(byRock, 3.0f);
    EXPECT_EQ(inventory->GetResourceAmount(stone), 0) << "the first vacuum cannot take the rock";
    // Tops the grass up to exactly 30 whatever was vacuumed on the way: with 4 held, 26 are added.
    inventory->Add(grass, 30 - inventory->GetResourceAmount(grass));
    Step(0.2f);
    EXPECT_EQ(pointed(), shopObject) << "enough grass points at the shop";
    standAt(shopObject->FindChild("Consume Zone")->transform.Position(), 8.0f);
    ASSERT_TRUE(shop->IsFullyConsumed());
    EXPECT_EQ(game::VacuumUpgradesManager::Instance->GetCurUpgradeLevel(), 2);
    EXPECT_EQ(pointed(), rock) << "the vacuum bought points at the rocks";
    // The same spot as before the purchase, so the stones gained come from the new vacuum and not
    // from a better place to stand.
    standAt(byRock, 4.0f);
    EXPECT_GT(inventory->GetResourceAmount(stone), 0) << "the second vacuum takes the rock";
    inventory->Add(stone, 8 - inventory->GetResourceAmount(stone));
    Step(0.2f);
    EXPECT_EQ(pointed(), ferrymanObject) << "the stones point at the ferryman";

    ferrymanObject->GetComponent<game::RequirementsQuest>()->ForceCompleteConsumption();
    Step(3.0f);
    standAt(testsupport::FindAny(World(), "Level End")->transform.Position(), 0.5f);
    ASSERT_TRUE(The<game::TutorialLevelManager>()->IsBoarding());
    ASSERT_TRUE(RunUntilScene(3, 40));
    EXPECT_EQ(game::VacuumUpgradesManager::Instance->GetCurUpgradeLevel(), 2);
    auto* orchardShop = testsupport::FindAny(World(), "Vacuum Shop")->GetComponent<game::VacuumUpgradeShop>();
    ASSERT_NE(orchardShop, nullptr);
    // Upgrades are indexed from zero while levels count from one, so at level 2 index 2 is the
    // third vacuum, the next for sale.
    const game::VacuumUpgrade* third = game::VacuumUpgradesManager::Instance->GetUpgrade(2);
    ASSERT_NE(third, nullptr);
    // Stops the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(orchardShop->requiredResources.size(), third->requiredResources.size());
    for (size_t i = 0; i < third->requiredResources.size(); ++i)
        EXPECT_EQ(orchardShop->requiredResources[i].GetAmount(), third->requiredResources[i].GetAmount());
}

// The stored keys stand for a player who has already been here, so the start-up scene leads
// directly to the first level.
TEST_F(GuidanceLevelsTest, SecondVisitToTheFirstLevelSkipsTheBoatRide) {
    Store::SetInt("WATCHED_CINEMATIC", 1);
    Store::SetInt("FINISHED_TUTORIAL", 1);
    Store::SetInt("LEVEL_ONE_INTRO_PLAYED", 1);
    Store::SetInt("MOVEMENT_TUTORIAL_COMPLETED", 1);
    StartGame();
    ASSERT_TRUE(RunUntilScene(3, 3));
    Step(1.0f);
    game::GrassIntro* arrival = The<game::GrassIntro>();
    ASSERT_NE(arrival, nullptr);
    EXPECT_FALSE(arrival->IsPlayingIntro());
    const game::MovablePlatform* boat = arrival->boat.Get();
    // Without the ride the boat must already lie at the end of its route; the small tolerance only
    // allows for rounding.
    EXPECT_LT(
        glm::distance(boat->GetPlatformTransform()->Position(), boat->GetEndPosition()->Position()),
        1e-3f);
    EXPECT_TRUE(game::RigidPlayerController::Instance->IsControlled());
    EXPECT_NE(game::CameraRig::Instance->GetActiveVCam(), arrival->boatVCam.Get());
    EXPECT_FALSE(arrival->movementTutorialUIE->IsVisible());
}

}  // namespace
