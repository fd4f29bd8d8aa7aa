// The device corners of the snow and desert levels as shipped, played by hand with the stick: in
// each level the slide pond's way to its goal opens the nook, the bells in the tablet's order open
// their alcove, and the two mirrors turned by their capstans light the crystal and open its vault.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "app/autoplay_executor.h"
#include "app/level_model.h"
#include "app/level_reader.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh.h"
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

// "snow" for the cases of scenes/snow.json.
std::string SceneName(const char* scene) { return fs::path(scene).stem().string(); }

// A gated reward as the player meets it: shut, its gate keeps the player out; opened by its
// puzzle, the player walks in from `front` to `inside`.
struct Reward {
    vec3 gate, front, inside;
};

// Each level's slide pond: 2.5 m cells from `origin`, three across and four deep, the bank before
// its first row. The walk from the bank to the cell (wrongRow, wrongColumn) meets a tile that
// sends the player back to the bank; `way` lists the tiles stepped on, from the bank and then from
// the rock each one ends on, with the cell it ends on: the last one the goal.
struct PondCase {
    const char* scene;
    vec3 origin;
    int wrongRow, wrongColumn;
    struct Slide {
        int row, column, endRow, endColumn;
    };
    std::vector<Slide> way;
};

void PrintTo(const PondCase& c, std::ostream* os) { *os << "the pond of " << c.scene; }

class ShippedPond : public DeviceCornersTest, public testing::WithParamInterface<PondCase> {};

TEST_P(ShippedPond, SlidesTheWayToItsGoalAndTheGoalOpensTheNook) {
    const PondCase& c = GetParam();
    Load(c.scene);
    auto cell = [&](int r, int col) { return c.origin + vec3(2.5f * (col + 0.5f), 0, 2.5f * (r + 0.5f)); };
    const float bank = c.origin.z - 1.4f;
    const vec3 goal = cell(c.way.back().endRow, c.way.back().endColumn);
    auto* pond = Nearest<game::SlidePuzzleManager>(cell(0, 0));
    auto* gate = Nearest<game::MovablePlatform>(goal + vec3(0, 0.9f, 2.5f));
    ASSERT_TRUE(pond && gate);
    const vec3 nook = goal + vec3(0, 0, 3.9f);
    const float closed = gate->GetPlatformTransform()->Position().y;
    // Shut, the gate keeps the nook from the pond (tried from within: the goal opens it).
    Stand(nook);
    WalkTo(goal, 2);
    EXPECT_GT(Flat(Here(), goal), 1.5f) << "walked through the shut gate";
    EXPECT_NEAR(gate->GetPlatformTransform()->Position().y, closed, 1e-4f);
    // A wrong tile sends the player back to the bank.
    Stand(vec3(cell(0, c.wrongColumn).x, 0, bank));
    WalkTo(cell(c.wrongRow, c.wrongColumn) + vec3(0, 0, 0.3f));
    Step(2.0f);
    EXPECT_LT(Here().z, c.origin.z);
    // The right way, from the bank before its first tile.
    Stand(vec3(cell(c.way.front().row, c.way.front().column).x, 0, bank));
    for (const PondCase::Slide& s : c.way) {
        SCOPED_TRACE(testing::Message() << "the tile in row " << s.row << ", column " << s.column);
        EXPECT_TRUE(player->IsControlled());
        WalkTo(cell(s.row, s.column));
        Step(3.0f);
        EXPECT_NEAR(Flat(Here(), cell(s.endRow, s.endColumn)), 0, 1e-3f);
    }
    EXPECT_FALSE(pond->IsSliding());
    EXPECT_LT(gate->GetPlatformTransform()->Position().y, closed - 1.5f);
    // Through the open gate into the nook.
    WalkTo(nook);
    EXPECT_LT(Flat(Here(), nook), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedPond,
    testing::Values(
        // The ice: B to the rock on the right, F across to the rock on the left, E to the goal.
        PondCase{"scenes/snow.json", {13, 0, 26}, 1, 0, {{0, 2, 1, 2}, {2, 2, 2, 0}, {2, 1, 3, 1}}},
        // The glass: up the left to the first rock, across the third row, back across the last.
        PondCase{"scenes/desert.json", {37, 0, 8}, 0, 1, {{0, 0, 1, 0}, {2, 0, 2, 2}, {3, 2, 3, 0}}}),
    [](const auto& info) { return SceneName(info.param.scene); });

struct BellsCase {
    const char* scene;
    vec3 bells, start;
    Reward alcove;
};

void PrintTo(const BellsCase& c, std::ostream* os) { *os << "the bells of " << c.scene; }

class ShippedBells : public DeviceCornersTest, public testing::WithParamInterface<BellsCase> {};

TEST_P(ShippedBells, InTheTabletsOrderOpenTheirAlcove) {
    const BellsCase& c = GetParam();
    Load(c.scene);
    auto* bells = Nearest<game::OrderPuzzleManager>(c.bells);
    ASSERT_NE(bells, nullptr);
    ASSERT_EQ(bells->orderedPuzzlePieces.size(), 3u);
    auto* gate = Nearest<game::MovablePlatform>(c.alcove.gate);
    const float closed = gate->GetPlatformTransform()->Position().y;
    Stand(c.alcove.front);
    WalkTo(c.alcove.inside, 2);
    EXPECT_GT(Flat(Here(), c.alcove.inside), 1.0f) << "walked through the shut gate";
    Stand(c.start);
    for (const auto& piece : bells->orderedPuzzlePieces) {
        const vec3 at = piece->transform.Position();
        WalkTo(at);
        Step(0.2f);
        Stand(at + vec3(0, 0, -2.2f));  // off the plate, clear of the others
    }
    EXPECT_TRUE(bells->IsSolved());
    Step(2.5f);
    EXPECT_LT(gate->GetPlatformTransform()->Position().y, closed - 1.8f);
    Stand(c.alcove.front);
    WalkTo(c.alcove.inside);
    EXPECT_LT(Flat(Here(), c.alcove.inside), 0.3f) << "in through the open gate";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedBells,
    testing::Values(BellsCase{"scenes/desert.json", {24, 0, 3}, {24, 0, -0.5f}, {{31, 1, 2}, {31, 0, 0.6f}, {31, 0, 2.9f}}},
                    BellsCase{"scenes/snow.json", {42, 0, 36}, {42, 0, 33}, {{49.5f, 1, 36}, {48.5f, 0, 34.6f}, {48.5f, 0, 36.9f}}}),
    [](const auto& info) { return SceneName(info.param.scene); });

struct MirrorsCase {
    const char* scene;
    vec3 crystal;
    struct Mirror {
        vec3 table, capstan;
        float yaw;  // the eighth at which its ray reaches the crystal
    } mirrors[2];
    Reward vault;
};

void PrintTo(const MirrorsCase& c, std::ostream* os) { *os << "the mirrors of " << c.scene; }

class ShippedMirrors : public DeviceCornersTest, public testing::WithParamInterface<MirrorsCase> {};

TEST_P(ShippedMirrors, BothTurnedOntoTheCrystalLightItAndOpenTheVault) {
    const MirrorsCase& c = GetParam();
    Load(c.scene);
    auto* crystal = Nearest<game::RayPuzzleReciever>(c.crystal);
    auto* vault = Nearest<game::MovablePlatform>(c.vault.gate);
    ASSERT_TRUE(crystal && vault);
    const float closed = vault->GetPlatformTransform()->Position().y;
    Stand(c.vault.front);
    WalkTo(c.vault.inside, 2);
    EXPECT_GT(Flat(Here(), c.vault.inside), 1.0f) << "walked through the shut gate";
    for (const MirrorsCase::Mirror& m : c.mirrors) {
        SCOPED_TRACE(m.yaw);
        auto* shooter = Nearest<game::RayPuzzleShooter>(m.table);
        ASSERT_NE(shooter, nullptr);
        EXPECT_FALSE(crystal->IsOn());
        EXPECT_NE(shooter->CurrentReceiver(), crystal) << "set up already turned onto the crystal";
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
    Stand(c.vault.front);
    WalkTo(c.vault.inside);
    EXPECT_LT(Flat(Here(), c.vault.inside), 0.3f) << "in through the open gate";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedMirrors,
    testing::Values(
        MirrorsCase{"scenes/desert.json", {22, 0, 18.5f},
                    {{{15.5f, 0, 12}, {15.1f, 0, 8.8f}, 45}, {{28.5f, 0, 12}, {30.9f, 0, 9.2f}, 315}},
                    {{22, 1, 20.2f}, {20.4f, 0, 19.4f}, {22, 0, 21.1f}}},
        MirrorsCase{"scenes/snow.json", {43, 0, 24},
                    {{{36.5f, 0, 24}, {36.5f, 0, 20.5f}, 90}, {{49.5f, 0, 24}, {49.5f, 0, 20.5f}, 270}},
                    {{43, 1, 25.7f}, {41.4f, 0, 24.9f}, {43, 0, 27.1f}}}),
    [](const auto& info) { return SceneName(info.param.scene); });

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

// The bot counts on no reward it cannot walk to yet: a reward behind a puzzle's gate is out of
// its reckoning while the gate is shut, wherever the player stands, and the level's other
// resources are in it. Counting the snow's nook from the terrace alone (a lift ride away, where
// the way to it ends short on the floor below) would send the bot down and up again.
struct GatedRewardCase {
    const char* name;
    const char* scene;
    vec3 gate;
    const char* reward;  // what the reward's sources are named after
    std::vector<vec3> standing;
    std::vector<const char*> others;  // sources in play all the while
};

void PrintTo(const GatedRewardCase& c, std::ostream* os) { *os << c.name; }

class BotAndGatedReward : public DeviceCornersTest, public testing::WithParamInterface<GatedRewardCase> {};

TEST_P(BotAndGatedReward, LeavesItAloneUntilItsGateOpens) {
    const GatedRewardCase& c = GetParam();
    Load(c.scene);
    auto* gate = Nearest<game::MovablePlatform>(c.gate);
    ASSERT_NE(gate, nullptr);
    // The walkable surface the bot walks on: the level's own, or the one it bakes where there is none.
    engine::ScriptedInput keys;
    app::AutoplayExecutor bot(keys);
    bot.EnsureNavMesh(-1);
    ASSERT_TRUE(engine::NavMesh::IsBuilt());
    app::LevelReader reader;
    app::LevelSnapshot level;
    auto inPlay = [&](const std::string& part) {
        int active = 0, seen = 0;
        for (const app::Source& s : level.sources)
            if (s.name.find(part) != std::string::npos) ++seen, active += s.active;
        EXPECT_GT(seen, 0) << part;
        return active == seen ? 1 : active == 0 ? 0 : -1;
    };
    for (vec3 at : c.standing) {
        SCOPED_TRACE(testing::Message() << "standing at " << at.x << ", " << at.y << ", " << at.z);
        Stand(at);
        reader.Read(World(), level, {}, true);
        EXPECT_EQ(inPlay(c.reward), 0);
        for (const char* other : c.others) EXPECT_EQ(inPlay(other), 1) << other;
    }
    gate->MoveToEnd();
    Step(3.0f);
    // A reader that keeps its lists (as the bot's does) sees the open gate too, a few seconds on.
    reader.Read(World(), level);
    EXPECT_EQ(inPlay(c.reward), 1);
    reader.Read(World(), level, {}, true);
    EXPECT_EQ(inPlay(c.reward), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rewards, BotAndGatedReward,
    testing::Values(
        GatedRewardCase{"SnowPondNook", "scenes/snow.json", {16.75f, 0.9f, 36.25f}, "dvSnowNook",
                        {{4, 0, 40}, {26.6f, 3.5f, 20.6f}}, {"dvSnowTop", "Snow s"}},
        GatedRewardCase{"SnowBellsAlcove", "scenes/snow.json", {49.5f, 1, 36}, "dvSnowAlcove",
                        {{4, 0, 40}, {45, 0, 33}}, {"Snow s"}},
        GatedRewardCase{"SnowCrystalVault", "scenes/snow.json", {43, 1, 25.7f}, "dvFrostVault",
                        {{4, 0, 40}, {40, 0, 31}}, {"Snow s"}},
        GatedRewardCase{"DesertCrystalVault", "scenes/desert.json", {22, 1, 20.2f}, "dvVault",
                        {{4, 0, 20}, {25, 0, 16}}, {"Sand s"}},
        GatedRewardCase{"DesertGlassNook", "scenes/desert.json", {38.25f, 0.9f, 18.25f}, "dvGlassNook",
                        {{4, 0, 20}, {35, 0, 12}, {40, 0, 5.5f}}, {"Sand s"}}),
    [](const auto& info) { return std::string(info.param.name); });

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
