/*
 * Checks how consumers and requirements quests take resources from the inventory, store what was
 * delivered and report completion. The typed tests run for both kinds, with the differences in
 * keys, ramp and events read from the kind's traits. A test usually loads a taker, moves the
 * player into its volume and runs frames, then compares the amounts, the stored text and the
 * journal of scene events. The store outlives a level load, so a test can reload to see what was
 * saved but must clear it to start afresh. The last test checks the text format of the amounts
 * without a level.
 */
#include "game/construction/delivery.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/store/settings_store.h"
#include "tests/game/construction/delivery_fixture.h"
#include "tests/support/killed_child.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;
using testsupport::TakeJournal;
using testsupport::TakerTest;

// Has to come before the first TYPED_TEST. The name generator makes the suites read
// TakerTest/Consumer and TakerTest/Quest. Inside the bodies the fixture is a dependent base class,
// which is why its members are reached through this->.
TYPED_TEST_SUITE(TakerTest, testsupport::Takers, testsupport::TakerName);

TYPED_TEST(TakerTest, StoredProgressLoadsClampsOrStartsOverFromZero) {
    using Traits = typename TestFixture::Traits;
    struct Case {
        const char* stored;
        std::vector<int> delivered;
        bool complete;
        const char* storedAfter;  // what the key holds once loaded
        int warnings;
        std::vector<std::string> events;
    };
    // The requirements are 5 and 3, so "5,2" gives 7/8 = 0.875. Well-formed amounts are clamped in
    // memory and the stored text stays: 9 counts as 5 without a warning, while -4 counts as 0 with
    // one, leaving 3/8 = 0.375. Text with the wrong count or a malformed number is dropped as a
    // whole and replaced by zeros, even where one amount could be read.
    const Case cases[] = {
        {"5,2", {5, 2}, false, "5,2", 0, {"progress 0.875"}},
        {"5,3", {5, 3}, true, "5,3", 0, {"progress 1.000", "loaded complete"}},
        {"9,3", {9, 3}, true, "9,3", 0, {"progress 1.000", "loaded complete"}},
        {"-4,3", {0, 3}, false, "-4,3", 1, {"progress 0.375"}},
        {"1,2,3", {0, 0}, false, "0,0", 1, {"progress 0.000"}},
        {"", {0, 0}, false, "0,0", 0, {"progress 0.000"}},
        {"5,x", {0, 0}, false, "0,0", 1, {"progress 0.000"}},
        {"5,", {0, 0}, false, "0,0", 1, {"progress 0.000"}},
        {" 5,2", {0, 0}, false, "0,0", 1, {"progress 0.000"}},
        {"5;2", {0, 0}, false, "0,0", 1, {"progress 0.000"}},
        {"99999999999,1", {0, 0}, false, "0,0", 1, {"progress 0.000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        Store::DeleteAll();
        // A case without text leaves the key unset, which stands for a first visit and must not
        // warn.
        if (*c.stored) Store::SetString(Traits::amountsKey, c.stored);
        // Log and journal are emptied before the load, because the load itself produces the
        // warnings and events compared below.
        this->log.Clear();
        TakeJournal();
        TypeParam& taker = this->LoadTaker({.fields = R"(, "alwaysOn": true)"});
        EXPECT_EQ(this->Delivered(taker), c.delivered);
        EXPECT_EQ(taker.IsFullyConsumed(), c.complete);
        EXPECT_EQ(Store::GetString(Traits::amountsKey), c.storedAfter);
        EXPECT_EQ(this->log.Count(LogLevel::Warning), c.warnings);
        EXPECT_EQ(this->log.Count(LogLevel::Error), 0);
        EXPECT_EQ(TakeJournal(), c.events);
        // A complete one leaves its panel and rows as authored, even when always on.
        EXPECT_EQ(this->Panel()->IsVisible(), !c.complete);
        if (c.complete) {
            EXPECT_EQ(this->RowText(0), "-");
        } else {
            EXPECT_EQ(this->RowText(0), std::to_string(c.delivered[0]) + "/5");
            EXPECT_EQ(this->RowText(1), std::to_string(c.delivered[1]) + "/3");
        }
    }
}

TYPED_TEST(TakerTest, DefaultsRampTheWaitDownOverTheirLengthThenTakeUpToTheirMaximumPerStep) {
    using Traits = typename TestFixture::Traits;
    // 300 units held and required keep the run going well past either kind's ramp, so both phases
    // are seen.
    TypeParam& taker = this->LoadTaker({.required = {{"grass", 300}}, .grass = 300});
    struct StepSeen {
        double at;
        int taken, missingBefore;
    };
    std::vector<StepSeen> steps;
    int last = 0;
    // The event's argument is progress, not a count, so the units of a step come from the change
    // in the delivered amount since the last one.
    taker.OnConsuming.AddListener([&](float) {
        const int now = taker.GetCurrentResources()[0].GetAmount();
        steps.push_back({engine::Time::Now(), now - last, 300 - last});
        last = now;
    });
    this->Enter();
    // Frames of 1 ms keep the rounding of each wait to whole frames within the 2.5 ms tolerance
    // below.
    this->RunUntil([&] { return taker.IsFullyConsumed(); }, 5.0f, 0.001f);
    ASSERT_GT(steps.size(), 40u);
    const double ramp = Traits::defaultRamp;
    // Time counts from the first step and not from entering, so the wait that follows that step is
    // the full 0.1 s.
    const double start = steps.front().at;
    for (size_t i = 0; i < steps.size(); ++i) {
        const double elapsed = steps[i].at - start;
        SCOPED_TRACE(testing::Message() << "step " << i << " at " << elapsed << " s");
        if (i + 1 < steps.size()) {
            // The wait falls in a straight line from 0.1 s to 0.01 s and then stays there. Halfway
            // through the ramp it is 0.1 - 0.09 * 0.5 = 0.055 s.
            const double expectedWait = elapsed < ramp ? 0.1 + (0.01 - 0.1) * (elapsed / ramp) : 0.01;
            EXPECT_NEAR(steps[i + 1].at - steps[i].at, expectedWait, 0.0025);
        }
        // After the ramp a step takes the kind's maximum, or less when less is missing: with 4
        // missing, a maximum of 10 takes 4.
        EXPECT_EQ(steps[i].taken, elapsed < ramp ? 1 : std::min(Traits::defaultMaxCount, steps[i].missingBefore));
    }
    // The two ends of the ramp are held to a tighter tolerance than the steps between them.
    EXPECT_NEAR(steps[1].at - steps[0].at, 0.1, 0.002);
    EXPECT_NEAR(steps.back().at - steps[steps.size() - 2].at, 0.01, 0.002);
    EXPECT_GT(steps.back().at - start, ramp);
    EXPECT_TRUE(taker.IsFullyConsumed());
    EXPECT_EQ(this->Held("grass"), 0);
}

TYPED_TEST(TakerTest, StepsTakeOneUnitDuringTheRampThenUpToTheMaximumAsHeldAndMissingAllow) {
    struct Case {
        int held, required, maxCount;
    };
    // Held runs out after the ramp (the last unit comes alone); missing runs out after the ramp
    // (the last step takes only what is missing); a maximum of 1 never takes more.
    for (const Case& c : {Case{41, 200, 2}, Case{100, 40, 5}, Case{60, 60, 1}}) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << " required " << c.required << " max " << c.maxCount);
        this->Unload();  // an unloaded taker writes its last amounts
        Store::DeleteAll();
        // The ramp is set to 1 s for both kinds, since their defaults differ and the check below
        // uses one length.
        TypeParam& taker = this->LoadTaker({.required = {{"grass", c.required}},
                                            .grass = c.held,
                                            .fields = ", \"maxConsumptionCount\": " + std::to_string(c.maxCount) +
                                                      R"(, "durationToReachMaxConsumptionRate": 1)"});
        struct StepSeen {
            double at;
            int taken, heldBefore, missingBefore;
        };
        std::vector<StepSeen> steps;
        int lastDelivered = 0, lastHeld = c.held;
        taker.OnConsuming.AddListener([&](float) {
            const int delivered = taker.GetCurrentResources()[0].GetAmount();
            // The values before the step are recorded first and updated afterwards, so what is
            // left here becomes the "before" of the next step.
            steps.push_back({engine::Time::Now(), delivered - lastDelivered, lastHeld, c.required - lastDelivered});
            lastDelivered = delivered;
            lastHeld = this->Held("grass");
        });
        this->Enter();
        // Waits for the run to end rather than for completion, because 41 held can never fill a
        // requirement of 200.
        this->RunUntil([&] { return !taker.IsConsuming(); }, 6.0f, 0.001f);
        ASSERT_FALSE(steps.empty());
        const double start = steps.front().at;
        int taken = 0;
        for (const StepSeen& s : steps) {
            SCOPED_TRACE(testing::Message() << "step at " << s.at - start << " s");
            // The small margin makes a step that lands on 1 s, give or take rounding, count as
            // after the ramp.
            const bool ramping = s.at - start < 1.0 - 1e-6;
            int expected = 1;
            // A larger step needs the full maximum in the inventory, otherwise units go one at a
            // time. With a maximum of 2, the last 3 held go as 2 and then 1. With a maximum of 5,
            // plenty held and 3 missing, the step takes 3.
            if (!ramping && s.heldBefore >= c.maxCount) expected = std::min(c.maxCount, s.missingBefore);
            EXPECT_EQ(s.taken, expected);
            taken += s.taken;
        }
        EXPECT_EQ(taken, std::min(c.held, c.required));
        EXPECT_EQ(this->Held("grass"), c.held - taken);
        EXPECT_EQ(this->Delivered(taker), std::vector<int>{taken});
        EXPECT_EQ(taker.IsFullyConsumed(), c.held >= c.required);
        // Both kinds of step happened in each case.
        EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const StepSeen& s) { return s.at - start < 0.5; }));
        if (c.maxCount > 1) {
            EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const StepSeen& s) { return s.taken > 1; }));
        }
    }
}

TYPED_TEST(TakerTest, LeavingMidRunStopsTakingAndTheAmountsAreSaved) {
    using Traits = typename TestFixture::Traits;
    // No stone is held, so the second amount must stay 0. The 50 grass are more than 0.35 s of
    // waits starting at 0.1 s can deliver, so the player leaves in the middle of the run.
    TypeParam& taker = this->LoadTaker({.required = {{"grass", 50}, {"stone", 3}}, .grass = 100});
    this->Enter();
    this->Step(0.35f, 0.005f);
    this->Leave();
    EXPECT_FALSE(taker.IsConsuming());
    const std::vector<int> delivered = this->Delivered(taker);
    ASSERT_GT(delivered[0], 0);
    EXPECT_EQ(delivered[1], 0);
    // The extra second shows that no unit follows after leaving, and gives the debounced save time
    // to write.
    this->Step(1.0f, 0.005f);
    EXPECT_EQ(this->Delivered(taker), delivered);
    EXPECT_EQ(this->Held("grass"), 100 - delivered[0]);
    EXPECT_EQ(Store::GetString(Traits::amountsKey), std::to_string(delivered[0]) + ",0");
    EXPECT_EQ(this->RowText(0), std::to_string(delivered[0]) + "/50");
    EXPECT_FALSE(taker.IsFullyConsumed());
}

TYPED_TEST(TakerTest, LeavingRightAfterTheLastUnitCompletesOnReentryWithoutTakingAndReloadsComplete) {
    using Traits = typename TestFixture::Traits;
    TypeParam& taker = this->LoadTaker({.grass = 9, .stone = 3});
    this->Enter();
    // Completion is a step of its own that comes after the last unit. RunUntil tests before each
    // frame, so it stops in the gap between the two, and leaving there must not complete the
    // taker.
    ASSERT_TRUE(this->RunUntil([&] { return this->Delivered(taker) == std::vector<int>{5, 3}; }, 2.0f));
    this->Leave();
    EXPECT_FALSE(taker.IsFullyConsumed());
    EXPECT_FALSE(taker.IsConsuming());
    this->Step(0.5f);
    EXPECT_FALSE(taker.IsFullyConsumed());
    EXPECT_EQ(Store::GetString(Traits::amountsKey), "5,3");  // a reload now would find it complete
    TakeJournal();

    this->Enter();
    ASSERT_TRUE(this->RunUntil([&] { return taker.IsFullyConsumed(); }, 0.2f, 0.001f));
    EXPECT_EQ(TakeJournal(), this->CompletionJournal());
    // 9 held less 5 required leaves 4. The second visit only completes and must not take a sixth
    // unit.
    EXPECT_EQ(this->Held("grass"), 4);
    EXPECT_EQ(Store::GetString(Traits::amountsKey), "5,3");
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    this->Step(0.5f);
    EXPECT_EQ(this->Held("grass"), 4);

    // This setup holds no resources, so completion can only come from the store. Loading reports
    // "loaded complete" and does not repeat the "complete" event.
    TypeParam& reloaded = this->LoadTaker();
    EXPECT_TRUE(reloaded.IsFullyConsumed());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
}

TYPED_TEST(TakerTest, AnEmptyHandedRunEndsAfterOneWaitAndStandingInsideRestartsOnceSomethingIsHeld) {
    TypeParam& taker = this->LoadTaker();
    this->Enter();
    EXPECT_TRUE(taker.IsConsuming());
    // The first wait is 0.1 s, so 0.12 s covers just that one. With nothing to take at its end,
    // the run stops.
    this->Step(0.12f, 0.005f);
    EXPECT_FALSE(taker.IsConsuming());
    this->Step(0.5f, 0.005f);
    EXPECT_FALSE(taker.IsConsuming());  // the stay handler waits for something useful

    // Grass is listed first but none is held, and that must not block the stone, hence the {0, 2}
    // below.
    Inventory::Instance->Add(this->Kind("stone"), 2);
    // Half of the first 0.1 s wait, so the restarted run is caught before it can take anything or
    // end.
    this->Step(0.05f, 0.005f);
    EXPECT_TRUE(taker.IsConsuming());
    this->Step(1.0f, 0.005f);
    EXPECT_EQ(this->Delivered(taker), (std::vector<int>{0, 2}));
    EXPECT_EQ(this->Held("stone"), 0);
    EXPECT_FALSE(taker.IsConsuming());
}

TYPED_TEST(TakerTest, CompletionIsFlushedWithTheLastAmountsAndItsEventsFireOnce) {
    using Traits = typename TestFixture::Traits;
    TypeParam& taker = this->LoadTaker({.grass = 5, .stone = 3, .fields = R"(, "alwaysOn": true)"});
    this->Enter();
    TakeJournal();
    // RunUntil returns without running another frame, so the checks below see the store as
    // completion left it.
    ASSERT_TRUE(this->RunUntil([&] { return taker.IsFullyConsumed(); }, 3.0f, 0.001f));
    // Written and flushed at once: nothing of the completion waits for the debounced save.
    EXPECT_EQ(Store::GetString(Traits::amountsKey), "5,3");
    this->ExpectStateStored(Store::Instance());
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    const std::vector<std::string> journal = TakeJournal();
    // The count rules out an earlier "complete", which comparing only the end of the journal would
    // miss.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), Traits::completionEvents);
    std::vector<std::string> ending = this->CompletionJournal();
    // The expected ending is the last progress report followed by the completion events: one
    // "complete" for a consumer, two for a quest.
    ending.insert(ending.begin(), "progress 1.000");
    ASSERT_GE(journal.size(), ending.size());
    EXPECT_EQ(std::vector<std::string>(journal.end() - static_cast<std::ptrdiff_t>(ending.size()), journal.end()),
              ending);
    EXPECT_FALSE(taker.IsConsuming());
    // The panel hides even when always on.
    EXPECT_FALSE(this->Panel()->IsVisible());

    // Neither a forced completion nor a new visit completes it again.
    taker.ForceCompleteConsumption();
    EXPECT_TRUE(TakeJournal().empty());
    this->Leave();
    this->Enter();
    this->Step(0.5f);
    EXPECT_TRUE(TakeJournal().empty());
}

TYPED_TEST(TakerTest, ForcedCompletionStoresTheRequirementsOverARunAndAPendingSave) {
    using Traits = typename TestFixture::Traits;
    TypeParam& taker = this->LoadTaker({.required = {{"grass", 50}, {"stone", 3}}, .grass = 100});
    this->Enter();
    // Leaves a run in progress with only part of the 50 grass delivered. The forced completion has
    // to win over that run and over any save still waiting.
    this->Step(0.3f, 0.005f);
    ASSERT_TRUE(taker.IsConsuming());
    TakeJournal();
    taker.ForceCompleteConsumption();
    // The whole journal is compared, so a forced completion must fire the completion events
    // without a progress event.
    EXPECT_EQ(TakeJournal(), this->CompletionJournal());
    EXPECT_EQ(Store::GetString(Traits::amountsKey), "50,3");
    this->ExpectStateStored(Store::Instance());
    EXPECT_FALSE(Store::Instance().HasPendingChanges());
    const int held = this->Held("grass");
    // Time for a leftover run to take more grass, or for a late save to write the partial amounts
    // over the full ones.
    this->Step(0.5f, 0.005f);
    EXPECT_TRUE(taker.IsFullyConsumed());
    EXPECT_EQ(this->Held("grass"), held);
    EXPECT_EQ(Store::GetString(Traits::amountsKey), "50,3");
    taker.ForceCompleteConsumption();
    EXPECT_TRUE(TakeJournal().empty());
    // The same requirements are passed again, because stored amounts are judged against those in
    // the level. The default level asks for only 5 grass.
    EXPECT_TRUE(this->LoadTaker({.required = {{"grass", 50}, {"stone", 3}}}).IsFullyConsumed());
}

TYPED_TEST(TakerTest, ResetStartsOverFromZeroAndShowsTheRows) {
    using Traits = typename TestFixture::Traits;
    // Storing the full amounts makes the taker load complete, so no run is needed before the
    // reset.
    Store::SetString(Traits::amountsKey, "5,3");
    TypeParam& taker = this->LoadTaker({.grass = 2, .fields = R"(, "alwaysOn": true)"});
    ASSERT_TRUE(taker.IsFullyConsumed());
    Traits::Reset(taker);
    EXPECT_FALSE(taker.IsFullyConsumed());
    EXPECT_EQ(this->Delivered(taker), (std::vector<int>{0, 0}));
    EXPECT_EQ(this->RowText(0), "0/5");
    EXPECT_EQ(this->RowText(1), "0/3");
    EXPECT_TRUE(this->Panel()->IsVisible());
    // Lets a debounced save happen before the key is read. It must not bring the old "5,3" back.
    this->Step(0.3f);
    EXPECT_EQ(Store::GetString(Traits::amountsKey), Traits::amountsAfterReset);
    if constexpr (Traits::takesAfterReset) {
        this->Enter();
        this->Step(0.5f);
        // Only 2 grass and no stone are held, so delivery starts again from zero and stops at 2.
        EXPECT_EQ(this->Delivered(taker), (std::vector<int>{2, 0}));
    }
}

TYPED_TEST(TakerTest, ThePanelFollowsItsVolumeUnlessAlwaysOnOrComplete) {
    using Traits = typename TestFixture::Traits;
    TypeParam& taker = this->LoadTaker();
    EXPECT_FALSE(this->Panel()->IsVisible());
    // The panel volume is wider than the delivery volume, so here the panel shows without a run
    // starting.
    this->StandAtPanel();
    EXPECT_TRUE(this->Panel()->IsVisible());
    EXPECT_FALSE(taker.IsConsuming());
    this->Leave();
    EXPECT_FALSE(this->Panel()->IsVisible());

    Store::SetString(Traits::amountsKey, "5,3");
    this->LoadTaker();
    this->StandAtPanel();
    EXPECT_FALSE(this->Panel()->IsVisible());

    Store::DeleteAll();
    this->LoadTaker({.fields = R"(, "alwaysOn": true)"});
    EXPECT_TRUE(this->Panel()->IsVisible());
    this->StandAtPanel();
    // Leaving the volume is what hides an ordinary panel, so it must have no effect on one that is
    // always on.
    this->Leave();
    EXPECT_TRUE(this->Panel()->IsVisible());
}

TYPED_TEST(TakerTest, MissingRowsAndARequirementOfNothingAreOneLineEachAndNoFault) {
    this->log.Clear();
    // One row serves two requirements, and only stone, the one without a row, is held. Delivering
    // it must work, leave row 0 at "0/5" and add no second warning.
    TypeParam& fewRows = this->LoadTaker({.rows = 1, .stone = 3});
    EXPECT_EQ(this->log.Count(LogLevel::Warning, "requirement rows"), 1);
    this->Enter();
    this->Step(1.0f);
    EXPECT_EQ(fewRows.GetCurrentResources()[1].GetAmount(), 3);
    EXPECT_EQ(this->RowText(0), "0/5");
    EXPECT_EQ(this->log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(this->log.Count(LogLevel::Error), 0);

    Store::DeleteAll();
    this->log.Clear();
    TakeJournal();
    TypeParam& nothing = this->LoadTaker({.required = {{"grass", 0}, {"stone", 0}}});
    EXPECT_EQ(this->log.Count(LogLevel::Warning, "requires nothing"), 1);
    // With a total of 0 the load reports progress 0 and does not count as complete. It takes a
    // visit to complete the taker, and from then on progress is 1.
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"progress 0.000"});
    this->Enter();
    this->Step(0.3f);
    EXPECT_TRUE(nothing.IsFullyConsumed());
    EXPECT_EQ(nothing.GetConsumerProgress(), 1.0f);
    EXPECT_EQ(TakeJournal(), this->CompletionJournal());
    EXPECT_EQ(this->log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(this->log.Count(LogLevel::Error), 0);
}

TYPED_TEST(TakerTest, OneItsManagerDoesNotListReportsItAndTakesNothing) {
    this->log.Clear();
    TypeParam& taker = this->LoadTaker({.grass = 5, .listed = false});
    EXPECT_EQ(this->log.Count(LogLevel::Warning, "not listed"), 1);
    // The player holds exactly the grass required, so it is the missing listing that stops the
    // delivery and not an empty inventory.
    this->Enter();
    this->Step(0.5f);
    EXPECT_EQ(this->Held("grass"), 5);
    EXPECT_FALSE(taker.IsFullyConsumed());
    EXPECT_FALSE(Store::HasKey(""));
}

TYPED_TEST(TakerTest, DeactivatedMidRunTheLastAmountsAreWrittenAndItCanStartAgain) {
    using Traits = typename TestFixture::Traits;
    TypeParam& taker = this->LoadTaker({.required = {{"grass", 50}}, .grass = 100});
    this->Enter();
    this->Step(0.2f, 0.005f);
    // No frame runs between this and the checks, so deactivating must itself end the run and write
    // the amounts rather than leave them to the debounced save.
    taker.sceneObject.SetActive(false);
    const int delivered = taker.GetCurrentResources()[0].GetAmount();
    EXPECT_EQ(Store::GetString(Traits::amountsKey), std::to_string(delivered));
    EXPECT_FALSE(taker.IsConsuming());
    taker.sceneObject.SetActive(true);
    // The player has not moved, so standing inside must be enough to start a new run after
    // reactivation.
    this->Step(0.5f, 0.005f);
    EXPECT_GT(taker.GetCurrentResources()[0].GetAmount(), delivered);
}

// The store survives a kill only as far as it was flushed: a run completed in a child process
// that is killed at once must load complete.
TYPED_TEST(TakerTest, AKillRightAfterCompletionReloadsComplete) {
    using Traits = typename TestFixture::Traits;
    const std::filesystem::path path = this->tempDir / "settings.db";
    // The lambda's result tells the helper whether the run completed. An empty failure text means
    // that it did and the child was then killed.
    const std::string failure = testsupport::RunThenKill(path, [&] {
        // Fast steps: the completion comes well within the debounced save's wait.
        TypeParam& taker = this->LoadTaker(
            {.grass = 5, .stone = 3,
             .fields = R"(, "minConsumptionRate": 0.01, "durationToReachMaxConsumptionRate": 0.1)"});
        // Writes out whatever loading left pending, so what remains to be saved comes from the run
        // itself.
        Store::Flush();
        this->Enter();
        return this->RunUntil([&] { return taker.IsFullyConsumed(); }, 3.0f, 0.001f);
    });
    ASSERT_EQ(failure, "");

    // Opens the file afresh, so these checks see only what reached the disk before the kill.
    auto store = engine::SettingsStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString(Traits::amountsKey), "5,3");
    this->ExpectStateStored(*store);
    // Installing moves the store away and leaves the local pointer null, so the direct checks have
    // to come first. The load below then reads the same record.
    Store::Install(std::move(store));
    TakeJournal();
    EXPECT_TRUE(this->LoadTaker().IsFullyConsumed());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
}

TEST(DeliveryAmountsTest, AmountsTextRoundTripsAndRejectsAnythingElse) {
    std::vector<int> out;
    using P = Delivery::Parsed;
    EXPECT_EQ(Delivery::ParseAmounts("0,15,3", 3, out), P::Amounts);
    EXPECT_EQ(out, (std::vector<int>{0, 15, 3}));
    // Formatting uses only the amounts, so the elements need no resource.
    EXPECT_EQ(Delivery::FormatAmounts({{nullptr, 0}, {nullptr, 15}, {nullptr, 3}}), "0,15,3");
    EXPECT_EQ(Delivery::FormatAmounts({}), "");
    EXPECT_EQ(Delivery::ParseAmounts("", 0, out), P::Empty);
    EXPECT_EQ(Delivery::ParseAmounts("3", 0, out), P::WrongCount);
    // Parsing accepts negative numbers as they are. Clamping to zero is left to the load, as the
    // "-4,3" case above shows.
    EXPECT_EQ(Delivery::ParseAmounts("-4,3", 2, out), P::Amounts);
    EXPECT_EQ(out, (std::vector<int>{-4, 3}));
    // Empty items, fractions, a plus sign, spaces and hex digits are refused, and so is
    // 2147483648, one more than a 32-bit int can hold.
    for (const char* bad : {",", "1,,2", "1.5,2", "+1,2", "1,2 ", "1,0x2", "2147483648,1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Delivery::ParseAmounts(bad, 2, out), P::NotWholeNumbers);
        // The vector still held {-4, 3} before the first of these, so a failed parse has to clear
        // it and not leave old or partial amounts.
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace game
