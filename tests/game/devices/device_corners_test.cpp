// The device corners of the snow and desert levels as shipped, played by hand with the stick: the
// ice pond's way to its goal opens the nook, the bells in the tablet's order open their alcove,
// and the two mirrors turned by their capstans light the crystal and open its vault.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/level_model.h"
#include "app/level_reader.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_button.h"
#include "game/devices/platforms.h"
#include "game/devices/puzzles.h"
#include "game/devices/rotation_switch.h"
#include "game/player/on_screen_stick.h"
#include "game/player/rigid_player_controller.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::vec2;
using engine::vec3;

class DeviceCornersTest : public testsupport::WorldTest {
protected:
    DeviceCornersTest() : WorldTest(Full()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~DeviceCornersTest() override {
        std::error_code ec;
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::remove(assetsDir / dir, ec);
    }

    void Load(const std::string& scene) {
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile(scene);
        Step(0.5f);
        player = game::RigidPlayerController::Instance.Get();
        std::vector<game::OnScreenStick*> sticks;
        World().FindAllOfType(sticks, true);
        ASSERT_NE(player, nullptr);
        ASSERT_FALSE(sticks.empty());
        stick = sticks.front();
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }

    // The component of type T nearest to a point of the level.
    template <class T>
    T* Nearest(vec3 at) {
        std::vector<T*> all;
        World().FindAllOfType(all, true);
        T* best = nullptr;
        float d = std::numeric_limits<float>::max();
        for (T* c : all)
            if (glm::distance(c->transform.Position(), at) < d) d = glm::distance(c->transform.Position(), at), best = c;
        return best;
    }
    vec3 Here() const { return player->transform.Position(); }
    static float Flat(vec3 a, vec3 b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

    void Stand(vec3 feet) {
        player->transform.SetPosition(feet + vec3(0, 1.1f, 0));
        stick->input = vec2(0);
        Step(0.3f);
    }
    // Walks straight at `to` with the stick (the level camera looks along +Z) until there, or
    // until something takes the player out of its hands.
    void WalkTo(vec3 to, float seconds = 6) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && Flat(Here(), to) > 0.25f && player->IsControlled(); ++i) {
            const vec3 d = to - Here();
            stick->input = glm::normalize(vec2(d.x, d.z));
            Frame();
        }
        stick->input = vec2(0);
    }
    // Round a capstan at the stick until `done`, then lets go.
    template <class F>
    void TurnCapstan(vec3 pivot, F done, float seconds = 40) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
            vec3 out = Here() - pivot;
            out.y = 0;
            const float r = glm::length(out);
            out = r > 1e-3f ? out / r : vec3(0, 0, -1);
            const vec3 dir = vec3(-out.z, 0, out.x) + out * (1.15f - r) * 1.5f;
            stick->input = glm::normalize(vec2(dir.x, dir.z));
            Frame();
        }
        stick->input = vec2(0);
        Step(1.0f);
    }

    void CrossBridge(vec3 from, vec3 to, vec3 middle);

    game::RigidPlayerController* player = nullptr;
    game::OnScreenStick* stick = nullptr;
};

TEST_F(DeviceCornersTest, TheIcePondSlidesTheWayToItsGoalAndTheGoalOpensTheNook) {
    Load("scenes/snow.json");
    // The pond: 2.5 m cells from (13, 26), three across and four deep.
    auto cell = [](int r, int c) { return vec3(13 + 2.5f * (c + 0.5f), 0, 26 + 2.5f * (r + 0.5f)); };
    auto* pond = Nearest<game::SlidePuzzleManager>(cell(0, 0));
    auto* gate = Nearest<game::MovablePlatform>(vec3(16.75f, 0.9f, 36.25f));
    ASSERT_TRUE(pond && gate);
    const vec3 closed = gate->GetPlatformTransform()->Position();
    // A wrong tile sends the player back to the bank.
    Stand(vec3(14.25f, 0, 24.6f));
    WalkTo(cell(1, 0) + vec3(0, 0, 0.3f));
    Step(2.0f);
    EXPECT_LT(Here().z, 26.0f);
    // The right way: B to the rock on the right, F across to the rock on the left, E to the goal.
    Stand(vec3(cell(0, 2).x, 0, 24.6f));
    WalkTo(cell(0, 2));
    Step(2.0f);
    EXPECT_NEAR(Flat(Here(), cell(1, 2)), 0, 1e-3f);
    WalkTo(cell(2, 2));
    Step(2.0f);
    EXPECT_NEAR(Flat(Here(), cell(2, 0)), 0, 1e-3f);
    EXPECT_TRUE(player->IsControlled());
    WalkTo(cell(2, 1));
    Step(3.0f);
    EXPECT_NEAR(Flat(Here(), cell(3, 1)), 0, 1e-3f);
    EXPECT_FALSE(pond->IsSliding());
    EXPECT_LT(gate->GetPlatformTransform()->Position().y, closed.y - 1.5f);
    // Through the open gate into the nook.
    WalkTo(vec3(cell(3, 1).x, 0, 38.4f));
    EXPECT_GT(Here().z, 37.5f);
}

TEST_F(DeviceCornersTest, TheBellsInTheTabletsOrderOpenTheirAlcove) {
    Load("scenes/desert.json");
    auto* bells = Nearest<game::OrderPuzzleManager>(vec3(24, 0, 3));
    ASSERT_NE(bells, nullptr);
    ASSERT_EQ(bells->orderedPuzzlePieces.size(), 3u);
    auto* gate = Nearest<game::MovablePlatform>(vec3(31, 1, 2));
    const float closed = gate->GetPlatformTransform()->Position().y;
    Stand(vec3(24, 0, -0.5f));
    for (const auto& piece : bells->orderedPuzzlePieces) {
        const vec3 at = piece->transform.Position();
        WalkTo(at);
        Step(0.2f);
        Stand(at + vec3(0, 0, -2.2f));  // off the plate, clear of the others
    }
    EXPECT_TRUE(bells->IsSolved());
    Step(2.5f);
    EXPECT_LT(gate->GetPlatformTransform()->Position().y, closed - 1.8f);
}

TEST_F(DeviceCornersTest, BothMirrorsTurnedOntoTheCrystalLightItAndOpenTheVault) {
    Load("scenes/desert.json");
    auto* crystal = Nearest<game::RayPuzzleReciever>(vec3(22, 0, 18.5f));
    auto* vault = Nearest<game::MovablePlatform>(vec3(22, 1, 20.2f));
    ASSERT_TRUE(crystal && vault);
    const float closed = vault->GetPlatformTransform()->Position().y;
    struct Mirror {
        vec3 table, capstan;
        float yaw;
    };
    const Mirror mirrors[] = {{{15.5f, 0, 12}, {15.1f, 0, 8.8f}, 45}, {{28.5f, 0, 12}, {30.9f, 0, 9.2f}, 315}};
    for (const Mirror& m : mirrors) {
        SCOPED_TRACE(m.yaw);
        auto* shooter = Nearest<game::RayPuzzleShooter>(m.table);
        ASSERT_NE(shooter, nullptr);
        EXPECT_FALSE(crystal->IsOn());
        Stand(m.capstan + vec3(0, 0, -2.2f));
        auto yaw = [&] { return shooter->transform.LocalEulerAngles().y; };
        auto close = [&] { return std::abs(std::remainder(yaw() - m.yaw, 360.0f)) < 12; };
        TurnCapstan(m.capstan, close);
        Stand(m.capstan + vec3(0, 0, -3.5f));  // away from the bars
        Step(2.0f);  // the capstan comes to rest and the mirror eases into its eighth
        EXPECT_NEAR(std::remainder(yaw() - m.yaw, 360.0f), 0, 1e-2f);
        EXPECT_EQ(shooter->CurrentReceiver(), crystal);
    }
    Step(0.2f);
    EXPECT_TRUE(crystal->IsOn());
    Step(2.5f);
    EXPECT_LT(vault->GetPlatformTransform()->Position().y, closed - 1.8f);
}

TEST_F(DeviceCornersTest, TheSnowsLiftTakesThePlayerUpToTheTerraceAndIsCalledBackWithItsButton) {
    Load("scenes/snow.json");
    auto* lift = Nearest<game::Elevator>(vec3(0));
    ASSERT_NE(lift, nullptr);
    engine::SceneObject* car = lift->platform.Get();
    const vec3 low = car->transform.Position();
    Stand(low + vec3(-2.6f, 0, 0));
    WalkTo(low);
    Step(0.3f);
    EXPECT_TRUE(lift->IsMoving());
    for (int i = 0; i < 600 && lift->IsMoving(); ++i) {
        Frame();
        ASSERT_LT(Flat(Here(), car->transform.Position()), 1.3f) << "carried with the car";
    }
    EXPECT_NEAR(car->transform.Position().y, 3.35f, 1e-4f);
    EXPECT_NEAR(Here().y, 3.5f + 1.08f, 0.1f);
    // Off onto the terrace, and the car sent down; the button by the top station brings it back.
    WalkTo(vec3(26.6f, 3.5f, 20.6f));
    EXPECT_NEAR(Here().y, 3.5f + 1.08f, 0.1f);
    lift->CallElevator();
    Step(2.0f);
    EXPECT_NEAR(car->transform.Position().y, 0.15f, 1e-4f);
    auto* call = Nearest<game::ElevatorCallTrigger>(vec3(26.6f, 3.5f, 20.2f));
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->ButtonShown());
    call->callButton->OnClick.Invoke();
    Step(2.0f);
    EXPECT_NEAR(car->transform.Position().y, 3.35f, 1e-4f);
}

// The bot counts on no reward it cannot walk to yet: the nook's snow is out of its reckoning while
// the pond's gate is shut, wherever the player stands; the terrace's (a lift ride away) and the
// strip's are in it. Counting the nook from the terrace alone would send the bot down and up again.
TEST_F(DeviceCornersTest, TheBotLeavesTheNooksSnowAloneUntilTheGateBeforeItOpens) {
    Load("scenes/snow.json");
    auto* gate = Nearest<game::MovablePlatform>(vec3(16.75f, 0.9f, 36.25f));
    ASSERT_NE(gate, nullptr);
    app::LevelReader reader;
    app::LevelSnapshot level;
    auto inPlay = [&](const std::string& part) {
        int active = 0, seen = 0;
        for (const app::Source& s : level.sources)
            if (s.name.find(part) != std::string::npos) ++seen, active += s.active;
        EXPECT_GT(seen, 0) << part;
        return active == seen ? 1 : active == 0 ? 0 : -1;
    };
    // From the strip, and from the terrace, where the way to the nook ends short on the floor
    // below.
    for (vec3 at : {vec3(4, 0, 40), vec3(26.6f, 3.5f, 20.6f)}) {
        SCOPED_TRACE(testing::Message() << "standing at " << at.x << ", " << at.y << ", " << at.z);
        Stand(at);
        reader.Read(World(), level, {}, true);
        EXPECT_EQ(inPlay("dvSnowNook"), 0);
        EXPECT_EQ(inPlay("dvSnowTop"), 1);
        EXPECT_EQ(inPlay("Snow s"), 1);
    }
    gate->MoveToEnd();
    Step(3.0f);
    // A reader that keeps its lists (as the bot's does) sees the open gate too, a few seconds on.
    reader.Read(World(), level);
    EXPECT_EQ(inPlay("dvSnowNook"), 1);
    reader.Read(World(), level, {}, true);
    EXPECT_EQ(inPlay("dvSnowNook"), 1);
}

// Walks the player from one terrace across the rope bridge to the other: it arrives, at the height
// it left, having sunk most of the bridge's 35 cm near the middle of the span.
void DeviceCornersTest::CrossBridge(vec3 from, vec3 to, vec3 middle) {
    Stand(from);
    const float standing = Here().y;
    float lowest = standing, lowestAt = 0;
    for (int i = 0; i < 6 * 60 && Flat(Here(), to) > 0.3f; ++i) {
        const vec3 d = to - Here();
        stick->input = glm::normalize(vec2(d.x, d.z));
        Frame();
        if (Here().y < lowest) lowest = Here().y, lowestAt = Flat(Here(), middle);
    }
    stick->input = vec2(0);
    EXPECT_LT(Flat(Here(), to), 0.3f) << "across";
    EXPECT_NEAR(Here().y, standing, 0.05f);
    EXPECT_LT(lowest, standing - 0.2f);
    EXPECT_LT(lowestAt, 1.5f);
}

TEST_F(DeviceCornersTest, TheDesertsRopeBridgeCarriesThePlayerBetweenTheMesasAndSagsUnderIt) {
    Load("scenes/desert.json");
    CrossBridge({17.5f, 3.5f, 25.5f}, {27, 3.5f, 25.5f}, {22, 3.5f, 25.5f});
}

TEST_F(DeviceCornersTest, TheSnowsRopeBridgeCarriesThePlayerBetweenTheTerracesAndSagsUnderIt) {
    Load("scenes/snow.json");
    CrossBridge({29, 3.5f, 23.5f}, {29, 3.5f, 32.5f}, {29, 3.5f, 28});
}

}  // namespace
