/*
 * Tests ConsumerContainerFiller, which shows a growing number of boxes as a ResourceConsumer or
 * RequirementsQuest receives its resources. Filler() adds a container with five hidden boxes to
 * the delivery level, and Shown() counts the active ones. Progress reaches the container from
 * saved amounts at load, from real deliveries, or from OnConsuming invoked directly by a test.
 * FilledCount turns a share between 0 and 1 into a number of boxes.
 */
#include "game/construction/consumer_listener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/store/settings_store.h"
#include "game/construction/resource_consumer.h"
#include "game/quests/requirements_quest.h"
#include "tests/game/construction/delivery_fixture.h"

namespace game {
namespace {

using engine::Store;

// Five hidden boxes filled by a container filler following the taker.
std::string Filler(const std::string& follow) {
    // The result starts with a comma because it is appended to the level's object list. The follow
    // text is pasted in as the component's fields and names what to follow. The boxes are children
    // of the container and are also referenced by id in containerObjects.
    std::string boxes, refs;
    for (int i = 0; i < 5; ++i) {
        const std::string id = "box" + std::to_string(i);
        refs += std::string(i ? ", " : "") + "\"#" + id + "\"";
        boxes += std::string(i ? ", " : "") + R"({ "id": ")" + id + R"(", "name": "Box)" + std::to_string(i) +
                 R"(", "active": false })";
    }
    return R"(, { "name": "Container", "components": [ { "type": "ConsumerContainerFiller", )" + follow +
           R"(, "containerObjects": [)" + refs + R"(] } ], "children": [)" + boxes + "] }";
}

class ContainerFillerTest : public testsupport::DeliveryTest {
protected:
    int Shown() {
        int shown = 0;
        // Each active flag adds 1 or 0 to the count.
        for (int i = 0; i < 5; ++i) shown += Find("Container")->FindChild("Box" + std::to_string(i))->ActiveSelf();
        return shown;
    }
    ConsumerContainerFiller& Container() { return *Find("Container")->GetComponent<ConsumerContainerFiller>(); }
};

TEST_F(ContainerFillerTest, ShowsTheDeliveredShareRoundedDownAndNeverHides) {
    // Half of five is 2.5, which rounds down to 2.
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(0.5f, 5), 2u);
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(0.6f, 5), 3u);
    // 0.7f is slightly less than 0.7, so the exact product lies just under 7; plain truncation of
    // it would show one box too few.
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(0.7f, 10), 7u);
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(1.0f, 5), 5u);
    // Shares beyond the range are clamped to it, and NaN counts as nothing delivered, so the
    // result stays within the number of boxes.
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(1.5f, 5), 5u);
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(-1.0f, 5), 0u);
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(std::numeric_limits<float>::quiet_NaN(), 5), 0u);
    EXPECT_EQ(ConsumerContainerFiller::FilledCount(1.0f, 0), 0u);

    // A half-fed consumer shows a half-filled container as the level loads.
    Store::SetString("RESOURCE_CONSUMER_0", "4");
    // 4 of 8 delivered is a share of 0.5, so two boxes show at load. The 4 grass in the inventory
    // are just enough to finish the delivery later on.
    LoadAs<ResourceConsumer>({.required = {{"grass", 8}}, .grass = 4, .objects = Filler(R"("consumer": "#taker:ResourceConsumer")")});
    EXPECT_EQ(Shown(), 2);
    // A share of 0.1 alone would give no boxes, yet the two already shown must stay.
    Container().Consuming(0.1f);
    EXPECT_EQ(Shown(), 2);
    Enter();
    Step(2.0f);
    EXPECT_EQ(Shown(), 5);
}

TEST_F(ContainerFillerTest, AQuestToFollowWinsOverAConsumer) {
    Store::SetString("QUESTVALUE_0", "3,0");
    LoadAs<RequirementsQuest>({.type = "RequirementsQuest",
                               .objects = Filler(R"("consumerQuest": "#taker:RequirementsQuest", "consumer": "#other:ResourceConsumer")") +
                                          R"(, { "id": "other", "name": "Other", "components": [ { "type": "ResourceConsumer" } ] })"});
    // 3/8 is 0.375, and 0.375 * 5 = 1.875 rounds down to one box.
    EXPECT_EQ(Shown(), 1);  // 3 of 8
    // The consumer is not followed.
    Find("Other")->GetComponent<ResourceConsumer>()->OnConsuming.Invoke(1.0f);
    EXPECT_EQ(Shown(), 1);
    Find("Taker")->GetComponent<RequirementsQuest>()->OnConsuming.Invoke(1.0f);
    EXPECT_EQ(Shown(), 5);
}

TEST_F(ContainerFillerTest, ADisabledListenerStopsFollowing) {
    LoadAs<ResourceConsumer>({.objects = Filler(R"("consumer": "#taker:ResourceConsumer")")});
    // Events raised while the component is disabled must be ignored, and re-enabling must make it
    // listen again: the share of 0.5 then shows two boxes.
    Container().SetEnabled(false);
    Find("Taker")->GetComponent<ResourceConsumer>()->OnConsuming.Invoke(1.0f);
    EXPECT_EQ(Shown(), 0);
    Container().SetEnabled(true);
    Find("Taker")->GetComponent<ResourceConsumer>()->OnConsuming.Invoke(0.5f);
    EXPECT_EQ(Shown(), 2);
}

}  // namespace
}  // namespace game
