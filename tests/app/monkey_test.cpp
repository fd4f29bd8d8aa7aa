// The monkey's rules over small levels built around the game's own player, each broken in one way.
#include "app/monkey.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/core/log.h"
#include "game/player/input_manager.h"
#include "tests/game/player/player_fixture.h"

namespace app {
namespace {

using engine::vec3;

// Lets the monkey play real levels frame by frame and checks that it leaves a sound level alone
// and stops at a broken rule, naming the rule and the frame. Load builds a level around the
// player, Play feeds the monkey's input to the host until the frames run out or a rule breaks, and
// a test may meddle with the world in between. The floor described here is part of every level but
// the one that tests its absence.
const char* kFloor = R"({ "name": "Level Floor", "layer": "Triggers", "components": [
    { "type": "BoxCollider", "isTrigger": true }, { "type": "LevelFloor" } ] })";

// Walls 0.25 thick around the start, 1.6 apart inside: the player can turn but not get away.
std::string Pen() {
    // A wall's centre is 0.925 out and half its thickness is 0.125, so its inner face is at 0.8,
    // which gives the 1.6 between faces. Each wall reaches 1.1 to either side, past the outer
    // faces at 1.05, so the corners are closed.
    std::string json;
    const float at[4][2] = {{0.925f, 0}, {-0.925f, 0}, {0, 0.925f}, {0, -0.925f}};
    for (int i = 0; i < 4; ++i) {
        // A wall set off along x has to run along z, so its long side swaps axes.
        const bool alongZ = at[i][0] != 0;
        json += std::string(i ? "," : "") + R"({ "name": "Wall", "layer": "Default", "position": [)" +
                std::to_string(at[i][0]) + ", 1.5, " + std::to_string(at[i][1]) +
                R"(], "components": [ { "type": "BoxCollider", "size": [)" +
                (alongZ ? "0.25, 3, 2.2" : "2.2, 3, 0.25") + "] } ] }";
    }
    return json;
}

class MonkeyTest : public testsupport::PlayerWorldTest {
protected:
    MonkeyTest() : PlayerWorldTest(Full()) {}

    void Load(const std::string& extra) {
        LoadLevel(extra, {0, 1.1f, 0}, "LevelCamera");
        // The game's keyboard steers alongside the touch stick.
        game::InputManager::Instance->keyboardWithStick = true;
    }

    // Plays up to `frames` frames, calling `meddle` in each after the monkey has acted; the number
    // of frames played.
    long Play(Monkey& monkey, long frames, const std::function<void(long)>& meddle = {}) {
        Host().SetInputSource(&monkey.Source());
        long f = 0;
        // Failed is asked after f has gone up, so a break in frame f returns f + 1.
        for (; f < frames && !monkey.Failed(); ++f) {
            monkey.Update(f);
            if (meddle) meddle(f);
            Frame();
            furthest = std::max(furthest, glm::distance(PlayerPosition(), vec3(0, 1.1f, 0)));
        }
        // The monkey belongs to the test and may be gone before the host, so the host must not
        // keep its source.
        Host().SetInputSource(nullptr);
        return f;
    }

    MonkeyOptions Options() {
        MonkeyOptions o;
        // A fixed seed makes the monkey's choices the same from run to run.
        o.seed = 5;
        o.levelFrames = 0;
        return o;
    }
    float furthest = 0;
};

TEST_F(MonkeyTest, AFreePlayerIsPlayedAroundWithoutBreakingARule) {
    Load(kFloor);
    Monkey monkey(Options());
    Play(monkey, 90 * 60);
    EXPECT_FALSE(monkey.Failed()) << monkey.Failure();
    EXPECT_GT(furthest, 3) << "the monkey never got the player going";
}

TEST_F(MonkeyTest, EachBrokenRuleStopsTheRunNamingItAndTheFrame) {
    const std::filesystem::path damaged = tempDir / "damaged.db";
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // monkey opens it.
    std::ofstream(damaged) << "level=3\n";
    struct Case {
        const char* name;
        std::string level;
        std::function<void(long)> meddle;
        std::filesystem::path store;
        const char* rule;
        const char* seen;
        // The most frames Play may count before the rule stops it.
        long byFrame;
    };
    const Case cases[] = {
        {"a player penned in", std::string(kFloor) + "," + Pen(), nullptr, {}, "soft lock",
         "every direction and every button on screen", 80 * 60},
        {"a player far outside the level", kFloor,
         [&](long f) {
             // This comes after the monkey's update in frame 120, so the update in frame 121 may
             // be the first to see it, and Play then returns 122.
             if (f == 120) body->Teleport({400, 1.1f, 0}, body->Rotation());
         },
         {}, "bounds", "outside the level's floor", 122},
        {"an error line", kFloor,
         [](long f) {
             // 201 allows no further update after frame 200, so the error must count as soon as it
             // is logged.
             if (f == 200) engine::Log::Error("Something broke");
         },
         {}, "error line", "Something broke", 201},
        {"a store file that does not read", kFloor, nullptr, damaged, "store", "does not read", 1},
        {"a level without a floor", "", nullptr, {}, "floor", "no floor", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.level);
        MonkeyOptions o = Options();
        o.storePath = c.store;
        Monkey monkey(o);
        const long stopped = Play(monkey, 100 * 60, c.meddle);
        ASSERT_TRUE(monkey.Failed());
        EXPECT_EQ(monkey.BrokenRule(), c.rule) << monkey.Failure();
        EXPECT_NE(monkey.Failure().find(c.seen), std::string::npos) << monkey.Failure();
        EXPECT_LE(stopped, c.byFrame);
        // Play returns one more than the frame that failed, hence the minus one.
        EXPECT_NE(monkey.Failure().find("at frame " + std::to_string(stopped - 1)), std::string::npos)
            << monkey.Failure();
    }
    // A penned-in player is only a soft lock after a whole minute of trying.
    Load(std::string(kFloor) + "," + Pen());
    Monkey monkey(Options());
    // 59 seconds at 60 frames each, just short of the minute; the penned case above has until 80
    // seconds to fail.
    Play(monkey, 59 * 60);
    EXPECT_FALSE(monkey.Failed()) << monkey.Failure();
}

}  // namespace
}  // namespace app
