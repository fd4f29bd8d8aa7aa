/*
 * Plays rounds against boards that flip up and down, and checks scoring, the timer, which boards
 * come up and what carries over from one round to the next. StartRound begins a short countdown of
 * about half a second, so tests step past it before they expect a running round. Hits come from
 * real balls sent through a board's trigger volume, and the round's listeners write the result
 * into a shared outcome string. The boards' own state and the round's list of visible targets are
 * compared, as the two have to agree.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/minigames/bullseye_target.h"
#include "tests/game/minigames/cannon_fixture.h"

using engine::vec3;

namespace {

// Adds a three-board round, a ball thrower and a count of boards that are up. The outcome string
// holds the latest result and is not cleared between rounds.
class RoundTest : public testsupport::CannonWorldTest {
protected:
    // Three boards in a round; `fields` go to the round.
    game::CannonTargetsManager* Load3(const std::string& fields, const std::string& boardFields = "") {
        // The boards stand at x -3, 0 and 3, far enough apart that a ball meant for one passes
        // clear of the others. Both field strings must start with a comma when they are not empty.
        Load(Board("b0", {-3, 1, 10}, boardFields) + "," + Board("b1", {0, 1, 10}, boardFields) + "," +
             Board("b2", {3, 1, 10}, boardFields) + "," + Round("round", {"b0", "b1", "b2"}, fields) + R"(,
             { "id": "label", "name": "label", "parent": "canvas", "components": [ { "type": "RectTransform" },
               { "type": "UIText" } ] },)" + Panel("panel", "canvas"));
        auto* m = Get<game::CannonTargetsManager>("round");
        m->onRoundWon.AddListener([this] { outcome = "won"; });
        m->onRoundLost.AddListener([this] { outcome = "lost"; });
        return m;
    }
    // Finds a loaded board by name. Declaring it hides the base class's function of the same name
    // that builds scene text, so the using line below is needed for both to be callable.
    game::BullseyeTarget* Board(const std::string& name) { return Get<game::BullseyeTarget>(name); }
    using CannonWorldTest::Board;
    // A ball dropped straight through a board's volume, as a hit is.
    void Hit(const std::string& board) {
        // The ball starts 1.5 units in front and flies at 15 units a second, so it passes the
        // board after about 0.1 s. A hit therefore advances the clock by 0.3 s, which timed tests
        // have to count in.
        auto* zone = Board(board)->trigger.Get();
        const vec3 at = zone->transform.Position();
        engine::SceneObject* ball = pool.GetOne();
        ASSERT_NE(ball, nullptr);
        auto* bullet = ball->GetComponent<game::CannonBullet>();
        bullet->Initialize(&pool, Board(board));
        ball->transform.SetPosition(at + vec3(0, 0, -1.5f));
        bullet->Shoot({0, 0, 1}, 15);
        Step(0.3f);
    }
    // A board is added as 1 while it can be hit, so 3 means that all three are up.
    int Up() {
        int n = 0;
        for (const char* b : {"b0", "b1", "b2"}) n += Board(b)->CanBeHit();
        return n;
    }

    game::Pool pool = [] {
        game::Pool p;
        p.pooledObject = engine::AssetDatabase::Instance().LoadTemplate("CannonBall");
        return p;
    }();
    std::string outcome;
};

TEST_F(RoundTest, ARoundOfThirtySecondsIsLostOneSecondAfterItsTimerShowsZero) {
    auto* round = Load3(R"(, "roundDuration": 30, "targetScore": 5, "timerText": "#label:UIText")");
    auto* timer = Get<engine::UIText>("label");
    // Starts negative so that the check after the countdown fails if the start event did not
    // arrive.
    double started = -1;
    round->onRoundStart.AddListener([&] { started = engine::Time::Now(); });
    round->StartRound();
    Step(0.6f);
    ASSERT_GT(started, 0);
    // Steps to a moment measured from the round's start, so rounding from frame to frame does not
    // add up over the 31 seconds.
    auto until = [&](double t) { Step(static_cast<float>(started + t - engine::Time::Now())); };
    until(29.95);
    // The timer rounds up: with 0.05 s left it still shows 1. It reaches 0 at 30 s, and the round
    // runs one second more before it is lost.
    EXPECT_EQ(timer->text, "1");
    until(30.05);
    EXPECT_EQ(timer->text, "0");
    until(30.95);
    EXPECT_TRUE(round->IsRoundRunning());
    EXPECT_EQ(outcome, "");
    until(31.05);
    EXPECT_EQ(outcome, "lost");
    EXPECT_FALSE(round->IsRoundRunning());
}

// Scores are capped at the goal: a single hit worth 3 against a goal of 2 must read 2/2, not 3/2.
TEST_F(RoundTest, ReachingTheGoalWinsHidesEveryTargetUpAndNeverScoresPastIt) {
    auto* round = Load3(R"(, "targetScore": 2, "roundDuration": 30, "curScoreText": "#label:UIText")",
                        R"(, "permenantOnVisible": true, "visibleAtStart": true, "score": 3)");
    auto* label = Get<engine::UIText>("label");
    // A hit before the round scores nothing, though the board is up.
    Board("b0")->ShowTarget(0);
    Step(0.5f);
    Hit("b0");
    EXPECT_EQ(round->CurScore(), 0);
    // The hit still knocks the board down although no round is there to count it.
    EXPECT_FALSE(Board("b0")->CanBeHit());

    round->StartRound();
    Step(0.6f);  // every board is permanent and up from the start of the round
    ASSERT_TRUE(round->IsRoundRunning());
    // The board knocked down before the round is up again with the other two.
    EXPECT_EQ(Up(), 3);
    Step(0.5f);
    Hit("b1");
    // One hit of 3 against a goal of 2: won at 2/2, and every board goes down, the hit one too.
    EXPECT_EQ(outcome, "won");
    EXPECT_EQ(label->text, "2/2");
    EXPECT_EQ(round->RoundsWon(), 1);
    EXPECT_EQ(Up(), 0);
    for (const char* b : {"b0", "b1", "b2"}) EXPECT_FALSE(Board(b)->IsHittable()) << b;
    // The boards stop being hittable at once on the win, while the flip takes time; after a second
    // the pivots must lie at -90 degrees about x.
    Step(1);
    for (const char* b : {"b0", "b1", "b2"})
        EXPECT_NEAR(engine::Angle(Board(b)->targetPivotTransform->transform.LocalRotation(),
                                  engine::EulerToQuat({-90, 0, 0})), 0, 0.1f) << b;
}

// The chance of 1 removes the randomness and the 20 s of visibility outlast the test, so the count
// depends on the attempts and the limit alone.
TEST_F(RoundTest, SpawnerShowsOneTargetPerAttemptUpToTheVisibleLimit) {
    auto* round = Load3(R"(, "autoShowNextTarget": true, "maxVisibleTargetsCount": 2, "perShowMaxTargetsCount": 2,
        "showingTargetChance": 1, "delayBeforeTryingToShowNewTarget": 0.5, "targetVisibleDuration": [20, 20],
        "roundDuration": 30)");
    round->StartRound();
    // The extra hundredth puts the samples just after the attempts, which come every 0.5 s. One
    // board is added per attempt although perShowMaxTargetsCount is 2, and the limit then holds
    // the count: 1, 2, 2, 2.
    Step(0.5f + 0.01f);
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        Step(0.5f);
        counts.push_back(static_cast<int>(round->VisibleTargets().size()));
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(Up(), 2);
}

// Both flags are needed: a board that is visible at the start but not permanent stays down once
// the round runs, as does one with neither.
TEST_F(RoundTest, WithoutTheSpawnerOnlyPermanentStartVisibleTargetsComeUp) {
    Load(Board("perm", {-2, 1, 10}, R"(, "permenantOnVisible": true, "visibleAtStart": true)") + "," +
         Board("start", {0, 1, 10}, R"(, "visibleAtStart": true)") + "," + Board("plain", {2, 1, 10}) + "," +
         Round("round", {"perm", "start", "plain"}, R"(, "targetScore": 1, "roundDuration": 10)"));
    Get<game::CannonTargetsManager>("round")->StartRound();
    Step(3);
    EXPECT_TRUE(Board("perm")->CanBeHit());
    EXPECT_FALSE(Board("start")->CanBeHit());
    EXPECT_FALSE(Board("plain")->CanBeHit());
}

TEST_F(RoundTest, BoardsTakeHitsFromAQuarterOfTheirFlipAndAtOnceWithNoFlipTime) {
    struct Case {
        const char* fields;
        float hittableAfter;
    };
    const Case cases[] = {
        {R"(, "showAnimationDuration": 0.4)", 0.1f},
        {R"(, "showAnimationDuration": 0)", 0},
        {R"(, "showAnimationDuration": 0, "animationType": "EnableDisable")", 0},
    };
    // Every case loads a fresh scene, so the board is looked up again inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Load(Board("b", {0, 1, 10}, c.fields));
        auto* b = Board("b");
        b->ShowTarget(5);
        // With no flip time the board must take hits right after ShowTarget, before any frame.
        // Otherwise a quarter of 0.4 s gives 0.1 s, checked to within one frame of a sixtieth of a
        // second.
        if (c.hittableAfter == 0) {
            EXPECT_TRUE(b->IsHittable());
        } else {
            EXPECT_FALSE(b->IsHittable());
            EXPECT_NEAR(TimeUntil([&] { return b->IsHittable(); }, 1), c.hittableAfter, 1.0 / 60 + 1e-3);
        }
        // Up for its time, then down again.
        Step(5);
        EXPECT_FALSE(b->CanBeHit());
        EXPECT_FALSE(b->IsHittable());
    }
}

TEST_F(RoundTest, BoardsStillFallingFromTheLastRoundComeUpWholeInTheNextAndAreListedOnce) {
    // Two boards are still falling when the next round shows them; the third has just landed.
    Load(Board("b0", {-3, 1, 10}, R"(, "showAnimationDuration": 0.2, "hideAnimationDuration": 1.5)") + "," +
         Board("b1", {0, 1, 10}, R"(, "showAnimationDuration": 0.2, "hideAnimationDuration": 1.5)") + "," +
         Board("b2", {3, 1, 10}, R"(, "showAnimationDuration": 0.2, "hideAnimationDuration": 0.55)") + "," +
         Round("round", {"b0", "b1", "b2"}, R"(, "autoShowNextTarget": true, "maxVisibleTargetsCount": 3,
             "perShowMaxTargetsCount": 4, "showingTargetChance": 1, "delayBeforeTryingToShowNewTarget": 0.1,
             "targetVisibleDuration": [10, 10], "roundDuration": 20, "targetScore": 2)"));
    auto* round = Get<game::CannonTargetsManager>("round");
    round->onRoundWon.AddListener([this] { outcome = "won"; });
    round->StartRound();
    ASSERT_GT(TimeUntil([&] { return Up() == 3; }, 5), 0);
    // Longer than the 0.2 s flip, so the boards stand fully upright before they are hit.
    Step(0.3f);
    Hit("b0");
    Hit("b1");
    ASSERT_EQ(outcome, "won");
    // The next round starts while every board is still falling from the last.
    round->StartRound();
    ASSERT_GT(TimeUntil([&] { return Up() == 3; }, 5), 0);
    // Watches for four seconds, well within the 10 s the boards stay up, so a late end of an old
    // fall would show as a board dropping or listed twice.
    for (int i = 0; i < 16; ++i) {
        Step(0.25f);
        int listed = 0;
        for (const auto& r : round->VisibleTargets()) {
            listed += r->CanBeHit();
            EXPECT_EQ(std::count(round->VisibleTargets().begin(), round->VisibleTargets().end(), r), 1);
        }
        // Equal counts mean that no board is up without being in the round's list.
        EXPECT_EQ(listed, Up());
        // One hit of the two needed, so the round goes on and the spawner can bring the board
        // back.
        if (i == 8) Hit("b2");  // hidden and back once more, from the list of the new round
    }
    // A fall from the last round that still ran would leave the pivot tilted. The third board is
    // left out, as it was knocked down during the watch.
    for (const char* b : {"b0", "b1"})
        EXPECT_NEAR(engine::Angle(Board(b)->targetPivotTransform->transform.LocalRotation(), engine::kIdentityRotation),
                    0, 0.5f) << b;
}

// A round without a spawner can score each permanent board once, so one board worth 2 cannot reach
// 3 but does reach 2. With the spawner boards return, so a goal of 50 is possible. A round without
// targets is reported too.
TEST_F(RoundTest, RoundsThatCanNeverBeWonAreReportedOnceAtLoad) {
    struct Case {
        std::string objects;
        bool reported;
    };
    const Case cases[] = {
        {Round("round", {}), true},
        {Board("b", {0, 1, 10}, R"(, "permenantOnVisible": true, "visibleAtStart": true, "score": 2)") + "," +
             Round("round", {"b"}, R"(, "targetScore": 3)"), true},
        {Board("b", {0, 1, 10}, R"(, "permenantOnVisible": true, "visibleAtStart": true, "score": 2)") + "," +
             Round("round", {"b"}, R"(, "targetScore": 2)"), false},
        {Board("b", {0, 1, 10}) + "," + Round("round", {"b"}, R"(, "targetScore": 50, "autoShowNextTarget": true)"),
         false},
    };
    for (const Case& c : cases) {
        // Clears the warnings of the previous case, so the count below belongs to this load alone.
        log.Clear();
        Load(c.objects);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "can never be won"), c.reported ? 1 : 0) << c.objects;
        EXPECT_EQ(Get<game::CannonTargetsManager>("round")->UnwinnableReason().empty(), !c.reported);
    }
}

// The panel is due to hide 2 s after the win, and the next round starts before that.
TEST_F(RoundTest, TheNextRoundKeepsTheScorePanelTheLastOneWasAboutToHide) {
    auto* round = Load3(R"(, "targetScore": 1, "roundDuration": 5, "durationBeforeHidingScore": 2,
                           "textUIE": "#panel:UIElement")",
                        R"(, "permenantOnVisible": true, "visibleAtStart": true)");
    round->StartRound();
    Step(1);
    Hit("b0");
    ASSERT_EQ(outcome, "won");
    EXPECT_TRUE(PanelUp("panel"));
    Step(1);
    round->StartRound();
    round->StartRound();  // counting down already: ignored
    Step(0.6f);
    EXPECT_TRUE(round->IsRoundRunning());
    EXPECT_EQ(Up(), 3);
    // Goes past the moment the old hide was due; a panel still up shows that the pending hide was
    // dropped. The new round has run for about 2 of its 5 seconds.
    Step(2);
    EXPECT_TRUE(PanelUp("panel"));
    EXPECT_TRUE(round->IsRoundRunning());
}

}  // namespace
