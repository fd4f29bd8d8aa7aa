#include "game/construction/resource_consumer.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/store/settings_store.h"
#include "game/construction/delivery.h"
#include "tests/game/construction/delivery_fixture.h"
#include "tests/support/killed_child.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;
using testsupport::TakeJournal;

const std::string kKey = "RESOURCE_CONSUMER_0";

class ConsumerTest : public testsupport::DeliveryTest {
protected:
    ResourceConsumer& LoadConsumer(Setup s = {}) { return LoadAs<ResourceConsumer>(s); }
    static std::vector<int> Delivered(const ResourceConsumer& c) {
        std::vector<int> out;
        for (const ResourceElement& e : c.GetCurrentResources()) out.push_back(e.GetAmount());
        return out;
    }
};

TEST_F(ConsumerTest, StoredProgressLoadsClampsOrStartsOverFromZero) {
    struct Case {
        const char* stored;
        std::vector<int> delivered;
        bool complete;
        const char* storedAfter;  // what the key holds once loaded
        int warnings;
        std::vector<std::string> events;
    };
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
        if (*c.stored) Store::SetString(kKey, c.stored);
        log.Clear();
        TakeJournal();
        ResourceConsumer& consumer = LoadConsumer({.fields = R"(, "alwaysOn": true)"});
        EXPECT_EQ(Delivered(consumer), c.delivered);
        EXPECT_EQ(consumer.IsFullyConsumed(), c.complete);
        EXPECT_EQ(Store::GetString(kKey), c.storedAfter);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(TakeJournal(), c.events);
        // A complete consumer leaves its panel and rows as authored, even when always on.
        EXPECT_EQ(Panel()->IsVisible(), !c.complete);
        if (c.complete) {
            EXPECT_EQ(RowText(0), "-");
        } else {
            EXPECT_EQ(RowText(0), std::to_string(c.delivered[0]) + "/5");
            EXPECT_EQ(RowText(1), std::to_string(c.delivered[1]) + "/3");
        }
    }
}

TEST_F(ConsumerTest, RateFallsFromTheFirstToTheLastOverTheRampThenStays) {
    LoadConsumer({.required = {{"grass", 500}}, .grass = 500});
    std::vector<double> stepTimes;
    auto* consumer = dynamic_cast<ResourceConsumer*>(Find("Taker")->GetComponent<ResourceConsumer>());
    consumer->OnConsuming.AddListener([&](float) { stepTimes.push_back(engine::Time::Now()); });
    Enter();
    RunUntil([] { return false; }, 2.0f, 0.001f);
    ASSERT_GT(stepTimes.size(), 40u);
    const double start = stepTimes.front();
    for (size_t i = 0; i + 1 < stepTimes.size(); ++i) {
        const double elapsed = stepTimes[i] - start;
        const double wait = stepTimes[i + 1] - stepTimes[i];
        const double expected = elapsed < 1.0 ? 0.1 + (0.01 - 0.1) * elapsed : 0.01;
        SCOPED_TRACE(testing::Message() << "step " << i << " at " << elapsed << " s");
        EXPECT_NEAR(wait, expected, 0.0025);
    }
    EXPECT_NEAR(stepTimes[1] - stepTimes[0], 0.1, 0.002);
    EXPECT_NEAR(stepTimes.back() - stepTimes[stepTimes.size() - 2], 0.01, 0.002);
}

TEST_F(ConsumerTest, StepsTakeOneUnitDuringTheRampThenUpToTheMaximumAsHeldAndMissingAllow) {
    struct Case {
        int held, required, maxCount;
    };
    // Held runs out after the ramp (the last unit comes alone); missing runs out after the ramp
    // (the last step takes only what is missing); a maximum of 1 never takes more.
    for (const Case& c : {Case{41, 200, 2}, Case{100, 40, 5}, Case{60, 60, 1}}) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << " required " << c.required << " max " << c.maxCount);
        Unload();  // an unloaded consumer writes its last amounts
        Store::DeleteAll();
        ResourceConsumer& consumer = LoadConsumer({.required = {{"grass", c.required}},
                                                   .grass = c.held,
                                                   .fields = ", \"maxConsumptionCount\": " + std::to_string(c.maxCount)});
        struct StepSeen {
            double at;
            int taken, heldBefore, missingBefore;
        };
        std::vector<StepSeen> steps;
        int lastDelivered = 0, lastHeld = c.held;
        consumer.OnConsuming.AddListener([&](float) {
            const int delivered = consumer.GetCurrentResources()[0].GetAmount();
            steps.push_back({engine::Time::Now(), delivered - lastDelivered, lastHeld, c.required - lastDelivered});
            lastDelivered = delivered;
            lastHeld = Held("grass");
        });
        Enter();
        RunUntil([&] { return !consumer.IsConsuming(); }, 6.0f, 0.001f);
        ASSERT_FALSE(steps.empty());
        const double start = steps.front().at;
        int taken = 0;
        for (const StepSeen& s : steps) {
            SCOPED_TRACE(testing::Message() << "step at " << s.at - start << " s");
            const bool ramping = s.at - start < 1.0 - 1e-6;
            int expected = 1;
            if (!ramping && s.heldBefore >= c.maxCount) expected = std::min(c.maxCount, s.missingBefore);
            EXPECT_EQ(s.taken, expected);
            taken += s.taken;
        }
        EXPECT_EQ(taken, std::min(c.held, c.required));
        EXPECT_EQ(Held("grass"), c.held - taken);
        EXPECT_EQ(Delivered(consumer), std::vector<int>{taken});
        EXPECT_EQ(consumer.IsFullyConsumed(), c.held >= c.required);
        // Both kinds of step happened in each case.
        EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const StepSeen& s) { return s.at - start < 0.5; }));
        if (c.maxCount > 1) {
            EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const StepSeen& s) { return s.taken > 1; }));
        }
    }
}

TEST_F(ConsumerTest, LeavingMidRunStopsTakingAndTheAmountsAreSaved) {
    ResourceConsumer& consumer = LoadConsumer({.required = {{"grass", 50}, {"stone", 3}}, .grass = 100});
    Enter();
    Step(0.35f, 0.005f);
    Leave();
    EXPECT_FALSE(consumer.IsConsuming());
    const std::vector<int> delivered = Delivered(consumer);
    ASSERT_GT(delivered[0], 0);
    EXPECT_EQ(delivered[1], 0);
    Step(1.0f, 0.005f);
    EXPECT_EQ(Delivered(consumer), delivered);
    EXPECT_EQ(Held("grass"), 100 - delivered[0]);
    EXPECT_EQ(Store::GetString(kKey), std::to_string(delivered[0]) + ",0");
    EXPECT_EQ(RowText(0), std::to_string(delivered[0]) + "/50");
    EXPECT_FALSE(consumer.IsFullyConsumed());
}

TEST_F(ConsumerTest, LeavingRightAfterTheLastUnitCompletesOnReentryWithoutTakingAndReloadsComplete) {
    ResourceConsumer& consumer = LoadConsumer({.grass = 9, .stone = 3});
    Enter();
    ASSERT_TRUE(RunUntil([&] { return Delivered(consumer) == std::vector<int>{5, 3}; }, 2.0f));
    Leave();
    EXPECT_FALSE(consumer.IsFullyConsumed());
    EXPECT_FALSE(consumer.IsConsuming());
    Step(0.5f);
    EXPECT_FALSE(consumer.IsFullyConsumed());
    EXPECT_EQ(Store::GetString(kKey), "5,3");  // a reload now would find it complete
    TakeJournal();

    Enter();
    ASSERT_TRUE(RunUntil([&] { return consumer.IsFullyConsumed(); }, 0.2f, 0.001f));
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"complete"});
    EXPECT_EQ(Held("grass"), 4);
    EXPECT_EQ(Store::GetString(kKey), "5,3");
    EXPECT_FALSE(Store::Current().HasPendingChanges());
    Step(0.5f);
    EXPECT_EQ(Held("grass"), 4);

    ResourceConsumer& reloaded = LoadConsumer();
    EXPECT_TRUE(reloaded.IsFullyConsumed());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
}

TEST_F(ConsumerTest, AnEmptyHandedRunEndsAfterOneWaitAndStandingInsideRestartsOnceSomethingIsHeld) {
    ResourceConsumer& consumer = LoadConsumer();
    Enter();
    EXPECT_TRUE(consumer.IsConsuming());
    Step(0.12f, 0.005f);
    EXPECT_FALSE(consumer.IsConsuming());
    Step(0.5f, 0.005f);
    EXPECT_FALSE(consumer.IsConsuming());  // the stay handler waits for something useful

    Inventory::Instance->Add(Kind("stone"), 2);
    Step(0.05f, 0.005f);
    EXPECT_TRUE(consumer.IsConsuming());
    Step(1.0f, 0.005f);
    EXPECT_EQ(Delivered(consumer), (std::vector<int>{0, 2}));
    EXPECT_EQ(Held("stone"), 0);
    EXPECT_FALSE(consumer.IsConsuming());
}

TEST_F(ConsumerTest, CompletionIsFlushedWithTheLastAmountsAndFiresOnce) {
    ResourceConsumer& consumer = LoadConsumer({.grass = 5, .stone = 3, .fields = R"(, "alwaysOn": true)"});
    Enter();
    TakeJournal();
    ASSERT_TRUE(RunUntil([&] { return consumer.IsFullyConsumed(); }, 3.0f, 0.001f));
    // Written and flushed at once: nothing of the completion waits for the debounced save.
    EXPECT_EQ(Store::GetString(kKey), "5,3");
    EXPECT_FALSE(Store::Current().HasPendingChanges());
    std::vector<std::string> journal = TakeJournal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), 1);
    EXPECT_EQ(journal.back(), "complete");
    EXPECT_EQ(journal[journal.size() - 2], "progress 1.000");
    EXPECT_FALSE(consumer.IsConsuming());
    // The panel hides even when always on.
    EXPECT_FALSE(Panel()->IsVisible());
    Leave();
    Enter();
    Step(0.5f);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(ConsumerTest, ForcedCompletionStoresTheRequirementsOverARunAndAPendingSave) {
    ResourceConsumer& consumer = LoadConsumer({.required = {{"grass", 50}, {"stone", 3}}, .grass = 100});
    Enter();
    Step(0.3f, 0.005f);
    ASSERT_TRUE(consumer.IsConsuming());
    TakeJournal();
    consumer.ForceCompleteConsumption();
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"complete"});
    EXPECT_EQ(Store::GetString(kKey), "50,3");
    EXPECT_FALSE(Store::Current().HasPendingChanges());
    const int held = Held("grass");
    Step(0.5f, 0.005f);
    EXPECT_TRUE(consumer.IsFullyConsumed());
    EXPECT_EQ(Held("grass"), held);
    EXPECT_EQ(Store::GetString(kKey), "50,3");
    consumer.ForceCompleteConsumption();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_TRUE(LoadConsumer({.required = {{"grass", 50}, {"stone", 3}}}).IsFullyConsumed());
}

TEST_F(ConsumerTest, ResetStartsOverFromZeroAndShowsTheRows) {
    Store::SetString(kKey, "5,3");
    ResourceConsumer& consumer = LoadConsumer({.grass = 2, .fields = R"(, "alwaysOn": true)"});
    ASSERT_TRUE(consumer.IsFullyConsumed());
    consumer.ResetResources();
    EXPECT_FALSE(consumer.IsFullyConsumed());
    EXPECT_EQ(Delivered(consumer), (std::vector<int>{0, 0}));
    EXPECT_EQ(RowText(0), "0/5");
    EXPECT_EQ(RowText(1), "0/3");
    EXPECT_TRUE(Panel()->IsVisible());
    Step(0.2f);
    EXPECT_EQ(Store::GetString(kKey), "0,0");
    Enter();
    Step(0.5f);
    EXPECT_EQ(Delivered(consumer), (std::vector<int>{2, 0}));
}

TEST_F(ConsumerTest, ThePanelFollowsItsVolumeUnlessAlwaysOnOrComplete) {
    ResourceConsumer& consumer = LoadConsumer();
    EXPECT_FALSE(Panel()->IsVisible());
    StandAtPanel();
    EXPECT_TRUE(Panel()->IsVisible());
    EXPECT_FALSE(consumer.IsConsuming());
    Leave();
    EXPECT_FALSE(Panel()->IsVisible());

    Store::SetString(kKey, "5,3");
    LoadConsumer();
    StandAtPanel();
    EXPECT_FALSE(Panel()->IsVisible());

    Store::DeleteAll();
    LoadConsumer({.fields = R"(, "alwaysOn": true)"});
    EXPECT_TRUE(Panel()->IsVisible());
    StandAtPanel();
    Leave();
    EXPECT_TRUE(Panel()->IsVisible());
}

TEST_F(ConsumerTest, MissingRowsAndARequirementOfNothingAreOneLineEachAndNoFault) {
    log.Clear();
    ResourceConsumer& fewRows = LoadConsumer({.rows = 1, .stone = 3});
    EXPECT_EQ(log.Count(LogLevel::Warning, "requirement rows"), 1);
    Enter();
    Step(1.0f);
    EXPECT_EQ(fewRows.GetCurrentResources()[1].GetAmount(), 3);
    EXPECT_EQ(RowText(0), "0/5");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    Store::DeleteAll();
    log.Clear();
    TakeJournal();
    ResourceConsumer& nothing = LoadConsumer({.required = {{"grass", 0}, {"stone", 0}}});
    EXPECT_EQ(log.Count(LogLevel::Warning, "requires nothing"), 1);
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"progress 0.000"});
    Enter();
    Step(0.3f);
    EXPECT_TRUE(nothing.IsFullyConsumed());
    EXPECT_EQ(nothing.GetConsumerProgress(), 1.0f);
    EXPECT_EQ(TakeJournal(), std::vector<std::string>{"complete"});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ConsumerTest, AConsumerWithoutAKeyReportsItAndTakesNothing) {
    log.Clear();
    ResourceConsumer& consumer = LoadConsumer({.grass = 5, .listed = false});
    EXPECT_EQ(log.Count(LogLevel::Warning, "not listed"), 1);
    consumer.LoadResourceElements();
    EXPECT_EQ(log.Count(LogLevel::Error, "id is null or empty, you must add a unique id to the resource consumer."), 1);
    consumer.SaveResourceElements();
    EXPECT_EQ(log.Count(LogLevel::Error, "id is null or empty, you must add a unique id tot he resource consumer."), 1);
    Enter();
    Step(0.5f);
    EXPECT_EQ(Held("grass"), 5);
    EXPECT_FALSE(consumer.IsFullyConsumed());
    EXPECT_FALSE(Store::HasKey(""));
}

TEST_F(ConsumerTest, DeactivatedMidRunTheLastAmountsAreWrittenAndItCanStartAgain) {
    ResourceConsumer& consumer = LoadConsumer({.required = {{"grass", 50}}, .grass = 100});
    Enter();
    Step(0.2f, 0.005f);
    consumer.sceneObject.SetActive(false);
    const int delivered = consumer.GetCurrentResources()[0].GetAmount();
    EXPECT_EQ(Store::GetString(kKey), std::to_string(delivered));
    EXPECT_FALSE(consumer.IsConsuming());
    consumer.sceneObject.SetActive(true);
    Step(0.5f, 0.005f);
    EXPECT_GT(consumer.GetCurrentResources()[0].GetAmount(), delivered);
}

// The store survives a kill only as far as it was flushed: a run completed in a child process
// that is killed at once must load complete.
TEST_F(ConsumerTest, AKillRightAfterCompletionReloadsComplete) {
    const std::filesystem::path path = tempDir / "settings.db";
    const std::string failure = testsupport::RunThenKill(path, [&] {
        // Fast steps: the completion comes well within the debounced save's wait.
        ResourceConsumer& consumer = LoadConsumer(
            {.grass = 5, .stone = 3,
             .fields = R"(, "minConsumptionRate": 0.01, "durationToReachMaxConsumptionRate": 0.1)"});
        Store::Flush();
        Enter();
        return RunUntil([&] { return consumer.IsFullyConsumed(); }, 3.0f, 0.001f);
    });
    ASSERT_EQ(failure, "");

    auto store = engine::SettingsStore::Open(path);
    ASSERT_TRUE(store);
    Store::Install(std::move(store));
    TakeJournal();
    EXPECT_TRUE(LoadConsumer().IsFullyConsumed());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"progress 1.000", "loaded complete"}));
}

TEST(ConsumptionMechanicsTest, AmountsTextRoundTripsAndRejectsAnythingElse) {
    std::vector<int> out;
    using P = Delivery::Parsed;
    EXPECT_EQ(Delivery::ParseAmounts("0,15,3", 3, out), P::Amounts);
    EXPECT_EQ(out, (std::vector<int>{0, 15, 3}));
    EXPECT_EQ(Delivery::FormatAmounts({{nullptr, 0}, {nullptr, 15}, {nullptr, 3}}), "0,15,3");
    EXPECT_EQ(Delivery::FormatAmounts({}), "");
    EXPECT_EQ(Delivery::ParseAmounts("", 0, out), P::Empty);
    EXPECT_EQ(Delivery::ParseAmounts("3", 0, out), P::WrongCount);
    EXPECT_EQ(Delivery::ParseAmounts("-4,3", 2, out), P::Amounts);
    EXPECT_EQ(out, (std::vector<int>{-4, 3}));
    for (const char* bad : {",", "1,,2", "1.5,2", "+1,2", "1,2 ", "1,0x2", "2147483648,1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Delivery::ParseAmounts(bad, 2, out), P::NotWholeNumbers);
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace game
