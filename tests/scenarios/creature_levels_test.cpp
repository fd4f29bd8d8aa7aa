// The creatures of the shipped levels, met by hand: the meadow's sheep run from the player, a
// snow penguin follows the player into the pen, waddles to its spot and is counted, and the cemetery's crab
// tells the level when its shell has been vacuumed bare and when it has grown back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_text.h"
#include "game/creatures/ai_controller.h"
#include "game/creatures/wait_at_point_behaviour.h"
#include "game/player/on_screen_stick.h"
#include "game/player/rigid_player_controller.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::vec3;
using game::AwarnessState;

// Distance on the ground plane. Height is dropped because PlacePlayer sets the player 1.1 above
// its feet, which would otherwise count towards the gap to a creature.
float Flat(vec3 a, vec3 b) { return glm::distance(engine::vec2(a.x, a.z), engine::vec2(b.x, b.z)); }

// Runs a shipped level in a test world, with the UI switched on because the player is driven
// through the on-screen stick. A test calls Load first: player and stick are null until then, and
// both point at objects the loaded scene owns.
class CreatureLevelsTest : public testsupport::WorldTest {
protected:
    CreatureLevelsTest() : WorldTest(WithUI()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        // Linked, not copied, so the levels read the real assets. Anything written below these
        // folders would land in the shipped ones.
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~CreatureLevelsTest() override {
        std::error_code ec;
        // Removing a symlink deletes the link and leaves its target alone. The error_code overload
        // reports a failure without throwing, which a destructor must not do.
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::remove(assetsDir / dir, ec);
    }
    // Static because it is called for the base class's argument, before this object's own members
    // exist.
    static engine::HostOptions WithUI() {
        engine::HostOptions o = Bare();
        o.ui = true;
        return o;
    }

    void Load(const std::string& scene) {
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile(scene);
        // One frame runs before the lookups below, so the player and the stick are searched for in
        // a scene that has already ticked.
        Frame();
        player = game::RigidPlayerController::Instance.Get();
        std::vector<game::OnScreenStick*> sticks;
        World().FindAllOfType(sticks, true);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(sticks.empty());
        stick = sticks[0];
        EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0)
            << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Takes the point under the feet and raises the body by 1.1. The velocity is cleared so that
    // earlier motion doesn't carry the player off the new spot.
    void PlacePlayer(vec3 feet) {
        player->transform.SetPosition(feet + vec3(0, 1.1f, 0));
        if (engine::RigidBody* body = player->Body()) body->SetVelocity(vec3(0));
    }
    // Walks the player with the stick until it stands within half a metre of `to`.
    bool WalkTo(vec3 to, float seconds) {
        // Time is counted at sixty frames a second, so a limit of 8 gives about 480 tries. The
        // direction is worked out anew each frame, which corrects any drift.
        for (int i = 0; i * (1.0f / 60.0f) < seconds; ++i) {
            const vec3 d = to - player->transform.Position();
            if (glm::length(engine::vec2(d.x, d.z)) < 0.5f) {
                stick->input = {0, 0};
                return true;
            }
            // The early return above leaves a length of at least 0.5 here, so normalize never
            // divides by zero.
            stick->input = glm::normalize(engine::vec2(d.x, d.z));
            Frame();
        }
        // Let go on a timeout too, or the player would keep walking through later frames.
        stick->input = {0, 0};
        return false;
    }

    game::RigidPlayerController* player = nullptr;
    game::OnScreenStick* stick = nullptr;
};

TEST_F(CreatureLevelsTest, MeadowSheepRunFromThePlayerAndSettleOnceItLeaves) {
    Load("scenes/grass.json");
    engine::SceneObject& sheep = Obj("Sheep 0");
    auto* brain = sheep.GetComponent<game::AI_Controller>();
    Step(1);
    const vec3 start = sheep.transform.Position();
    PlacePlayer(start - vec3(0, 0, 1.8f));
    Step(0.2f);
    ASSERT_EQ(brain->states.CurrentAwarnessState(), AwarnessState::Alert);
    float farthest = 0;
    // The gap starts at 1.8 and the stick is untouched, so passing 4 is the sheep's doing. The
    // largest gap is kept because the sheep may come back before the last frame.
    for (int i = 0; i < 120; ++i) {
        Frame();
        farthest = std::max(farthest, Flat(sheep.transform.Position(), player->transform.Position()));
        EXPECT_LT(Flat(sheep.transform.Position(), Obj("Sheep Flee Zone").transform.Position()), 4.6f)
            << "keeps to its corner of the meadow";
    }
    EXPECT_GT(farthest, 4.0f);
    PlacePlayer({-5, 0, 12});  // up on the orchard's pad, far from the flock
    Step(3);
    EXPECT_EQ(brain->states.CurrentAwarnessState(), AwarnessState::Idle);
}

TEST_F(CreatureLevelsTest, SnowPenguinFollowsThePlayerIntoThePenAndWaddlesToItsSpot) {
    Load("scenes/snow.json");
    engine::SceneObject& penguin = Obj("Penguin 0");
    auto* waiter = penguin.GetComponent<game::WaitAtPointBehaviour>();
    auto* brain = penguin.GetComponent<game::AI_Controller>();
    int turned = 0, arrived = 0;
    // Counts turns of Penguin 0 alone, while arrived below counts all three. Both are hooked up
    // before the player comes near, so no early event is missed.
    waiter->onRotationDone.AddListener([&] { ++turned; });
    for (const char* name : {"Penguin 0", "Penguin 1", "Penguin 2"})
        Obj(name).GetComponent<game::WaitAtPointBehaviour>()->onPointReached.AddListener([&] { ++arrived; });
    Step(0.5f);
    // About 1.58 away on the ground, from offsets of 0.5 and 1.5.
    PlacePlayer(penguin.transform.Position() - vec3(0.5f, 0, 1.5f));
    Step(0.3f);
    ASSERT_EQ(brain->states.CurrentAwarnessState(), AwarnessState::Alert);
    // Round the pen's fence and in through its open side.
    ASSERT_TRUE(WalkTo({23, 0, 6.5f}, 8));
    // WalkTo steers in a straight line and finds no path, so the way round the fence is split into
    // two legs.
    ASSERT_TRUE(WalkTo({26, 0, 10.5f}, 6));
    for (int i = 0; i < 60 * 10 && turned == 0; ++i) Frame();
    ASSERT_EQ(turned, 1) << "led in, it walks to its spot and turns";
    const engine::SceneObject& spot = Obj("Pen Spot 0");
    EXPECT_LT(Flat(penguin.transform.Position(), spot.transform.Position()), 0.3f);
    EXPECT_NEAR(engine::Angle(penguin.transform.Rotation(), spot.transform.Rotation()), 0.0f, 0.5f);
    EXPECT_TRUE(brain->IsPaused());
    EXPECT_FALSE(waiter->IsTriggered());
    // The sign over the pen counts every penguin home (the others may have tagged along).
    ASSERT_GE(arrived, 1);
    // Built from the count at this moment: if one other penguin came along, the sign must read
    // 2/3.
    EXPECT_EQ(Obj("Penguins Count").GetComponent<engine::UIText>()->Text(), std::to_string(arrived) + "/3");
    // It stays when the player walks off.
    ASSERT_TRUE(WalkTo({18, 0, 0}, 6));
    // Gives the penguin time to set off after the player, if it still would, before its place is
    // measured again.
    Step(2);
    EXPECT_LT(Flat(penguin.transform.Position(), spot.transform.Position()), 0.3f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
}

TEST_F(CreatureLevelsTest, CemeteryCrabBlowsBubblesWhenItsShellIsBareAndSparklesWhenItHasGrownBack) {
    Load("scenes/cemetery.json");
    engine::SceneObject& crab = Obj("Crab");
    auto* bubbles = crab.FindChild("Bubbles")->GetComponent<engine::ParticleSystem>();
    auto* sparkles = crab.FindChild("Sparkles")->GetComponent<engine::ParticleSystem>();
    ASSERT_FALSE(bubbles->IsPlaying());
    // The vacuum's nozzle reaches a metre in front of the player: keep it over the shell.
    bool bare = false;
    for (int i = 0; i < 60 * 12 && !bare; ++i) {
        // Repeated before every frame, so the player keeps its offset from the crab even if either
        // of them moves.
        PlacePlayer(crab.transform.Position() - vec3(0.2f, 0, 1.1f));
        Frame();
        // Looked at after each frame, since an effect that ends by itself could be missed by one
        // check at the end.
        bare = bubbles->IsPlaying();
    }
    ASSERT_TRUE(bare) << "all three bones vacuumed off";
    EXPECT_FALSE(sparkles->IsPlaying());
    // Takes the nozzle off the shell so the bones can grow back. The wait below allows 840 frames.
    PlacePlayer({0, 0, 0});
    bool grown = false;
    for (int i = 0; i < 60 * 14 && !grown; ++i) {
        Frame();
        grown = sparkles->IsPlaying();
    }
    EXPECT_TRUE(grown) << "all three bones back";
}

}  // namespace
