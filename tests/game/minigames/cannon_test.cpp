/*
 * Drives cannons through simulated frames and checks who holds the view and the player's control,
 * when shots leave, and how far the barrel turns. A test loads its scene from JSON text, looks up
 * the controllers by name, takes the seat with ControlCannon and then advances the clock with
 * Frame or Step. Camera changes are read after a frame, since the rig does not show them at once.
 * The stored CANNON_TUTORIAL flag steers the first use, so tests that preset it do so before
 * loading. Tests that count remaining shots call RechargeCannon before taking the seat.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/store/settings_store.h"
#include "game/minigames/snow_cannon_controller.h"
#include "game/minigames/tutorial_cannon.h"
#include "game/player/input_manager.h"
#include "tests/game/minigames/cannon_fixture.h"

using engine::vec2;
using engine::vec3;

namespace {

// Shares two shortcuts on top of the world fixture. Pointers they return belong to the scene
// loaded at that moment, so they must be fetched again after another Load.
class CannonTest : public testsupport::CannonWorldTest {
protected:
    // The fields are pasted into the component's JSON after other members, so a non-empty string
    // has to start with a comma. The board stands at z 12, straight ahead of the cannon.
    game::CannonController* Round(const std::string& fields = R"(, "shotsCount": 3)") {
        Load(Cannon("cannon", "CannonController", fields) + "," + Board("board", {0, 1, 12}));
        return Get<game::CannonController>("cannon");
    }
    // The rig's starting camera is the view a left cannon has to give back.
    engine::VirtualCamera* Follow() { return rig->initialCam.Get(); }
};

TEST_F(CannonTest, SeatTakesPlayerAndViewAndLeavingGivesBothBack) {
    auto* cannon = Round();
    ASSERT_EQ(rig->GetActiveVCam(), Follow());
    cannon->ControlCannon();
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Cam("cannon_cam"));
    EXPECT_FALSE(player->IsControlled());
    EXPECT_FALSE(game::InputManager::Instance->InputEnabled());

    // Sitting down again, with the cannon's own view live, keeps the view to return to.
    cannon->ControlCannon();
    // If the second call stored the live camera again, the cannon would record its own view as the
    // one to return to and could not hand the player's view back.
    Frame();
    EXPECT_EQ(cannon->ReturnCamera(), Follow());

    cannon->LeaveCannon();
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Follow());
    EXPECT_TRUE(player->IsControlled());
    EXPECT_TRUE(game::InputManager::Instance->InputEnabled());

    // A second leave, or a cutscene handing the view back to the left cannon, changes nothing
    // for the player: the cannon's view does not stay live.
    player->SetControlled(false);
    // Control is taken from the player first, so a second leave that wrongly gave it back would
    // show in the next check.
    cannon->LeaveCannon();
    EXPECT_FALSE(player->IsControlled());
    player->SetControlled(true);
    rig->SetActiveVirtualCamera(Cam("cannon_cam"));
    // The view is compared after the third frame, which leaves the cannon a few frames to turn the
    // rig back.
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Follow());
}

TEST_F(CannonTest, AnotherCannonTakenFromASeatReturnsToThePlayersView) {
    Load(Cannon("a", "CannonController") + "," + Cannon("b", "CannonController", "", {5, 0, 0}));
    auto* a = Get<game::CannonController>("a");
    auto* b = Get<game::CannonController>("b");
    a->ControlCannon();
    Frame();
    a->LeaveCannon();  // no frame: the rig still shows a's view when b is taken
    b->ControlCannon();
    // Copying the rig's live camera here would give b the view of a, which has already been left,
    // and leaving b would then strand the player on it.
    EXPECT_EQ(b->ReturnCamera(), Follow());
    Frame();
    b->LeaveCannon();
    Frame();
    EXPECT_EQ(rig->GetActiveVCam(), Follow());
}

// Walks the first use along its clock: the countdown panel closes at about 3 s, the hint opens at
// about 3.5 s, and charging waits until the barrel points at a target that is up.
TEST_F(CannonTest, FirstUseTeachesAimingOnceAndLaterCannonsFireAfterTheirCountdown) {
    auto* cannon = Round(R"(, "shotsCount": 3, "shotForce": 0)");
    PointAt("cannon", {8, 1, 12});  // off the board
    cannon->RechargeCannon();
    cannon->ControlCannon();
    Step(2.9f);
    EXPECT_TRUE(PanelUp("cannon_countdown"));
    Step(0.2f);
    EXPECT_FALSE(PanelUp("cannon_countdown"));
    EXPECT_FALSE(PanelUp("cannon_hint"));
    Step(0.45f);
    EXPECT_TRUE(PanelUp("cannon_hint"));
    // Nothing is fired while the barrel points past every target.
    Step(3.0f);
    EXPECT_EQ(cannon->RemainingShots(), 3);
    EXPECT_EQ(engine::Store::GetInt("CANNON_TUTORIAL", 0), 0);
    // The board comes up; once the barrel points at it the lesson is stored and charging starts.
    Get<game::CannonTarget>("board")->ShowTarget(30);
    // Gives the board time to come up before the barrel is turned to it, so the frame after
    // PointAt is the one that completes the lesson.
    Step(0.5f);
    PointAt("cannon", {0, 1, 12});
    Frame();
    EXPECT_EQ(engine::Store::GetInt("CANNON_TUTORIAL", 0), 1);
    EXPECT_FALSE(PanelUp("cannon_hint"));
    EXPECT_TRUE(PanelUp("cannon_charge"));
    // Just over the one-second charge, enough for one shot: 3 remaining becomes 2.
    Step(1.05f);
    EXPECT_EQ(cannon->RemainingShots(), 2);

    // A later cannon (a later level) fires 3.5 s + one charge after being taken, without the hint.
    LoadLevel(Cannon("later", "CannonController", R"(, "shotsCount": 2, "shotForce": 0)"), {-3, 1.1f, -2},
              "LevelCamera");
    Frame();
    auto* later = Get<game::CannonController>("later");
    later->RechargeCannon();
    later->ControlCannon();
    // The stored flag is 1 by now, so this cannon skips the lesson: 3.5 s before charging plus 1 s
    // of charge gives the first shot at 4.5 s.
    const double fired = TimeUntil([&] { return later->RemainingShots() < 2; }, 8);
    EXPECT_NEAR(fired, 4.5, 0.05);
    EXPECT_FALSE(PanelUp("later_hint"));
}

TEST_F(CannonTest, LeavingDuringTheCountdownNeverStartsTheRoundOrFires) {
    // With the lesson already learned, aiming cannot be what holds the fire back, so the silence
    // below is due to leaving.
    engine::Store::SetInt("CANNON_TUTORIAL", 1);
    auto* cannon = Round();
    cannon->RechargeCannon();
    cannon->ControlCannon();
    // Leaves halfway through the three-second countdown. The six seconds after it reach well past
    // 4.5 s, when the first shot would have come, so a timer left running would be caught.
    Step(1.5f);
    cannon->LeaveCannon();
    Step(6);
    EXPECT_FALSE(cannon->IsRoundRunning());
    EXPECT_EQ(cannon->RemainingShots(), 3);
    EXPECT_EQ(BallsOut(), 0);
    EXPECT_FALSE(PanelUp("cannon_countdown"));
    EXPECT_FALSE(PanelUp("cannon_charge"));
}

TEST_F(CannonTest, ShotIconsGoFromTheLastAndTheCannonLeavesAfterItsLastShot) {
    engine::Store::SetInt("CANNON_TUTORIAL", 1);
    Load(Cannon("cannon", "CannonController", R"(, "shotsCount": 3, "shotsImgs": ["#i0", "#i1", "#i2"])") +
         R"(, { "id": "i0", "name": "i0" }, { "id": "i1", "name": "i1" }, { "id": "i2", "name": "i2" })");
    auto* cannon = Get<game::CannonController>("cannon");
    // Gives one character per icon in list order, 1 for shown, so "110" means the last icon is
    // gone.
    auto shown = [&] {
        std::string s;
        for (const char* n : {"i0", "i1", "i2"}) s += Any(n)->ActiveSelf() ? '1' : '0';
        return s;
    };
    // One icon is switched off beforehand to prove that recharging turns the icons back on and
    // does not merely leave them as they were.
    Any("i0")->SetActive(false);
    cannon->RechargeCannon();
    EXPECT_EQ(shown(), "111");
    cannon->ControlCannon();
    int fired = 0;
    cannon->OnFire.AddListener([&] { ++fired; });
    std::vector<std::string> seen;
    // The clock limit ends the loop when the cannon stops firing early, so the test fails on the
    // comparison below and does not hang.
    while (fired < 3 && engine::Time::Now() < 20) {
        const int before = fired;
        Frame();
        // Icons are read after the frame in which the shot count changed, so the expected strings
        // hold the state right after each shot.
        if (fired != before) seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"110", "100", "000"}));
    EXPECT_TRUE(cannon->IsControlled());
    // The cannon is still held right after its last shot and lets go by itself about 1.5 s later,
    // giving the player control back.
    const double left = TimeUntil([&] { return !cannon->IsControlled(); }, 3);
    EXPECT_NEAR(left, 1.5, 0.05);
    EXPECT_TRUE(player->IsControlled());
}

TEST_F(CannonTest, DragsAndKeysTurnTheBarrelOnlyWithinItsLimits) {
    Load(Cannon("cannon", "CannonController"));
    auto* cannon = Get<game::CannonController>("cannon");
    engine::Transform& barrel = cannon->cannonTransform->transform;
    barrel.SetEulerAngles({0, 0, 7});  // a roll the aiming must keep
    cannon->ControlCannon();
    Frame();
    const vec2 middle{640, 360};
    // A finger moves a few dozen pixels a frame.
    auto drag = [&](vec2 by) {
        script.PointerDown(middle);
        Frame();
        // One step per 40 pixels, rounded up: a 320 pixel drag takes 8 frames and one of 2560
        // pixels takes 64. At least one step is made, so even a tiny drag sends a move.
        const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(by) / 40.0f)));
        for (int i = 1; i <= steps; ++i) {
            script.PointerMove(middle + by * (static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        script.PointerUp();
        Frame();
    };
    // Euler angles may be read back as 0 to 360, so 300 is turned into -60 before it is compared
    // with a signed limit.
    auto angle = [](float a) { return a > 180 ? a - 360 : a; };
    struct Case {
        vec2 drag;
        float pitch, yaw;
    };
    // 90 degrees per screen: a quarter width right is 22.5 degrees of yaw; far beyond the limits
    // the barrel stops at them.
    const Case cases[] = {
        {{320, 0}, 0, 22.5f},
        {{1280 * 2, 0}, 0, 60},
        {{-1280 * 3, 0}, 0, -60},
        {{0, 720 * 2}, -30, -60},
        {{0, -720 * 3}, 20, -60},
    };
    // The cases share one barrel and build on each other, so their order matters: yaw goes 22.5,
    // then 60, then -60, and the vertical drags expect it to stay at -60 while pitch runs to -30
    // and then 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << ", " << c.drag.y);
        drag(c.drag);
        EXPECT_NEAR(angle(barrel.EulerAngles().x), c.pitch, 0.05f);
        EXPECT_NEAR(angle(barrel.EulerAngles().y), c.yaw, 0.05f);
        EXPECT_NEAR(barrel.EulerAngles().z, 7, 0.05f);
    }
    // The movement keys turn it too, as far as the limits.
    script.PressKey("right");
    // The barrel starts at yaw -60 here, so the key has to sweep the full 120 degrees; the time is
    // ample so that the limit ends the turn.
    Step(10);
    script.ReleaseKey("right");
    Step(0.5f);
    EXPECT_NEAR(angle(barrel.EulerAngles().y), 60, 0.05f);
    // Left alone, nothing moves it.
    cannon->LeaveCannon();
    // Half a screen to the left would turn a held cannon by 45 degrees, from 60 down to 15, so an
    // unchanged yaw shows the input is ignored after leaving.
    drag({-640, 0});
    EXPECT_NEAR(angle(barrel.EulerAngles().y), 60, 0.05f);
}

// Angles count modulo 360, and one outside the range goes to the nearer end. 350 in [-30, 30] is
// -10 and stays inside, where a plain clamp would give 30; 355 in [45, 135] is -5, so it becomes
// 45.
TEST(CannonClampAngle, HoldsAnAngleInsideItsRangeWhereverTheRangeLies) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {350, -30, 30, -10}, {300, -30, 30, -30}, {40, -30, 30, 30}, {200, -30, 30, -30},
        {-45, -30, 30, -30}, {90, 45, 135, 90},  {30, 45, 135, 45},  {170, 45, 135, 135},
        {355, 45, 135, 45},  {10, 20, 60, 20},   {330, -60, 60, -30}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " in [" << c.min << ", " << c.max << "]");
        EXPECT_NEAR(game::CannonBase::ClampAngle(c.angle, c.min, c.max), c.expected, 1e-4f);
    }
}

TEST_F(CannonTest, SnowCannonFiresEveryPeriodFromOnePeriodAfterTheStartUntilLeft) {
    Load(Cannon("snow", "SnowCannonController", R"(, "shootingFireRate": 0.5)"));
    auto* snow = Get<game::SnowCannonController>("snow");
    std::vector<double> shots;
    snow->OnFire.AddListener([&] { shots.push_back(engine::Time::Now()); });
    const double start = engine::Time::Now();
    snow->ControlCannon();
    // With a period of 0.5 s the shots fall at 0.5, 1.0 and 1.5 s, so exactly three fit into 1.6
    // s.
    Step(1.6f);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(shots[0] - start, 0.5, 0.02);
    EXPECT_NEAR(shots[2] - shots[1], 0.5, 0.02);
    snow->LeaveCannon();
    Step(2);
    EXPECT_EQ(shots.size(), 3u);

    // The view alone fires nothing until shooting begins.
    snow->GetIntoCannonView();
    // More than two periods pass in the view alone, so a cannon that started shooting with the
    // view would be noticed.
    Step(1.2f);
    EXPECT_EQ(shots.size(), 3u);
    EXPECT_TRUE(snow->IsControlled());
    snow->BeginShooting();
    Step(0.55f);
    EXPECT_EQ(shots.size(), 4u);
}

TEST_F(CannonTest, TutorialCannonKeepsFiringAfterItsShortPauseUntilLeft) {
    engine::Store::SetInt("CANNON_TUTORIAL", 1);
    Load(Cannon("tut", "TutorialCannon"));
    auto* cannon = Get<game::TutorialCannon>("tut");
    int fired = 0;
    cannon->OnFire.AddListener([&] { ++fired; });
    cannon->ControlCannon();
    // Stops just short of the first shot, due at 1.5 s; the next small step crosses it.
    Step(1.45f);
    EXPECT_EQ(fired, 0);
    Step(0.1f);  // 0.5 s pause and a 1 s charge
    EXPECT_EQ(fired, 1);
    // Pause and charge repeat for each shot, so six more cycles of 1.5 s bring the count from 1 to
    // 7. No shot count is configured and nothing is recharged.
    Step(1.5f * 6);
    EXPECT_EQ(fired, 7);
    cannon->LeaveCannon();
    Step(3);
    EXPECT_EQ(fired, 7);
}

TEST_F(CannonTest, ACannonWithNothingToTeachAimingOnFiresAfterItsCountdownAndSaysSo) {
    Load(Cannon("cannon", "CannonController", R"(, "shotsCount": 2, "shootingLayers": [])"));
    auto* cannon = Get<game::CannonController>("cannon");
    // The warning is expected from loading alone, before the cannon is taken.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no shooting layers"), 1);
    cannon->RechargeCannon();
    cannon->ControlCannon();
    // The lesson is not stored here, yet the shot comes at the 4.5 s of a learned cannon: with no
    // layer to aim at, waiting for a target would never end.
    EXPECT_NEAR(TimeUntil([&] { return cannon->RemainingShots() < 2; }, 8), 4.5, 0.05);
    EXPECT_FALSE(PanelUp("cannon_hint"));
}

TEST_F(CannonTest, AStoredTutorialFlagOutOfRangeIsReportedOnceAndShowsTheHint) {
    // The flag is otherwise 0 or 1, so 7 counts as not learned. The stored value is left as it was
    // and is not overwritten at load.
    engine::Store::SetInt("CANNON_TUTORIAL", 7);
    auto* cannon = Round();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "CANNON_TUTORIAL"), 1);
    EXPECT_FALSE(cannon->TutorialLearned());
    EXPECT_EQ(engine::Store::GetInt("CANNON_TUTORIAL", 0), 7);
}

}  // namespace
