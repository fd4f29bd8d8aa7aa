/*
 * Takes a consumer that was left without a save key through a load, a save and a half-second visit
 * with grass in the bag, and checks that both calls log their error while the bag and the store
 * stay untouched.
 */
#include "game/construction/resource_consumer.h"

#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "tests/game/construction/delivery_fixture.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Store;

class ConsumerTest : public testsupport::DeliveryTest {};

// Unlike a quest, a consumer refuses to read or write its amounts without a key.
TEST_F(ConsumerTest, WithoutAKeyLoadingAndSavingAreOneErrorEachAndNothingIsTaken) {
    ResourceConsumer& consumer = LoadAs<ResourceConsumer>({.grass = 5, .listed = false});
    // Drops whatever the level load logged, so the closing total of 2 covers the two direct calls
    // and shows that the visit adds none.
    log.Clear();
    consumer.LoadResourceElements();
    EXPECT_EQ(log.Count(LogLevel::Error, "id is null or empty, you must add a unique id to the resource consumer."), 1);
    consumer.SaveResourceElements();
    EXPECT_EQ(log.Count(LogLevel::Error, "id is null or empty, you must add a unique id tot he resource consumer."), 1);
    EXPECT_TRUE(consumer.GetCurrentResources().empty());
    Enter();
    Step(0.5f);
    EXPECT_EQ(Held("grass"), 5);
    EXPECT_FALSE(Store::HasKey(""));
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

}  // namespace
}  // namespace game
