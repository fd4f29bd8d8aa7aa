/*
 * Pins the exact text of the save keys, the catalogue that SaveKeys::All() returns, and the
 * helpers that build keys from an index or a name. One table holds the expected member name, the
 * live constant and its literal text, and is walked in step with the catalogue. Saved values are
 * looked up by these strings, so changing one would leave values stored under the old text unread.
 */
#include "game/common/save_keys.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(SaveKeysTest, CatalogueNamesEveryKeyInDeclarationOrder) {
    // The key member is a reference to the live constant while text is a literal written out by
    // hand, so the two sides of the comparison are independent.
    struct Entry {
        std::string_view member;
        const std::string& key;
        std::string_view text;
    };
    // Row order matters, because row i is compared with catalogue entry i. A new key needs a row
    // here at the same position as in All(). Spelling is compared exactly, including the mixed
    // case in DAILY_BONUS_AREA_Available and the trailing underscores of the prefixes.
    const Entry expected[] = {
        {"LevelIndex", SaveKeys::LevelIndex, "LEVEL_INDEX"},
        {"CurrentLevel", SaveKeys::CurrentLevel, "CURRENT_LEVEL"},
        {"FinishedTutorialLevel", SaveKeys::FinishedTutorialLevel, "FINISHED_TUTORIAL"},
        {"MusicState", SaveKeys::MusicState, "MUSIC_STATE"},
        {"SFXState", SaveKeys::SFXState, "SFX_STATE"},
        {"CannonTutorial", SaveKeys::CannonTutorial, "CANNON_TUTORIAL"},
        {"FactoryTutorial", SaveKeys::FactoryTutorial, "FACTORY_TUTORIAL"},
        {"ResourceConsumerPrefix", SaveKeys::ResourceConsumerPrefix, "RESOURCE_CONSUMER_"},
        {"UpgradeIndex", SaveKeys::UpgradeIndex, "UPGRADE_INDEX"},
        {"QuestIdPrefix", SaveKeys::QuestIdPrefix, "QUEST_"},
        {"QuestValuePrefix", SaveKeys::QuestValuePrefix, "QUESTVALUE_"},
        {"RewardedElementPrefix", SaveKeys::RewardedElementPrefix, "REWARDED_ELEMENT_"},
        {"HatRVPrefix", SaveKeys::HatRVPrefix, "HATRV_"},
        {"HatState", SaveKeys::HatState, "HAT_STATE_"},
        {"CheckpointIndex", SaveKeys::CheckpointIndex, "CHECKPOINT_INDEX"},
        {"PlayerRatedTheGame", SaveKeys::PlayerRatedTheGame, "PLAYER_RATED_THE_GAME"},
        {"ThanksForPlayingPopup", SaveKeys::ThanksForPlayingPopup, "THANKS_FOR_PLAYING_POPUP"},
        {"LevelOneIntroPlayed", SaveKeys::LevelOneIntroPlayed, "LEVEL_ONE_INTRO_PLAYED"},
        {"MovementTutorialCompleted", SaveKeys::MovementTutorialCompleted,
         "MOVEMENT_TUTORIAL_COMPLETED"},
        {"WatchedCinematic", SaveKeys::WatchedCinematic, "WATCHED_CINEMATIC"},
        {"DailyBonusAreaNotificationId", SaveKeys::DailyBonusAreaNotificationId,
         "DAILY_BONUS_AREA_NOTIFICATION_ID"},
        {"D1NotificationId", SaveKeys::D1NotificationId, "D1_NOTIFICATION_ID"},
        {"D2NotificationId", SaveKeys::D2NotificationId, "D2_NOTIFICATION_ID"},
        {"D3NotificationId", SaveKeys::D3NotificationId, "D3_NOTIFICATION_ID"},
        {"DailyBonusAreaAvailable", SaveKeys::DailyBonusAreaAvailable,
         "DAILY_BONUS_AREA_Available"},
        {"LevelChestTaken", SaveKeys::LevelChestTaken, "LEVEL_CHEST_TAKEN"},
        {"HatsIntroduced", SaveKeys::HatsIntroduced, "HATS_INTRODUCED"},
        {"LastSavedLevelIndex", SaveKeys::LastSavedLevelIndex, "LAST_SAVED_LEVEL_INDEX"},
        {"LastSavedLevel", SaveKeys::LastSavedLevel, "LAST_SAVED_LEVEL"},
        {"LastSavedVacuumIndex", SaveKeys::LastSavedVacuumIndex, "LAST_SAVED_VACUUM_INDEX"},
        {"PlayerFinishedTheDemo", SaveKeys::PlayerFinishedTheDemo, "PLAYER_FINISHED_THE_DEMO"},
    };
    const auto all = SaveKeys::All();
    // This must stop the test on a mismatch: the loop runs to all.size() and indexes expected, so
    // a longer catalogue would read past the end of the table.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        // Adds the member name to any failure below, which would otherwise only show two differing
        // strings.
        SCOPED_TRACE(expected[i].member);
        // The constant and the catalogue entry are checked separately, so an entry listed under
        // the right name but paired with another key's text still fails.
        EXPECT_EQ(expected[i].key, expected[i].text);
        EXPECT_EQ(all[i].first, expected[i].member);
        EXPECT_EQ(all[i].second, expected[i].text);
    }

    // Per-object keys are a prefix plus the index, and the literal keys keep their shapes.
    EXPECT_EQ(SaveKeys::QuestIdPrefix + std::to_string(12), "QUEST_12");
    // Index 0 is written out like any other number, with no padding or special case.
    EXPECT_EQ(SaveKeys::HintKey(0), "HINT_0");
    EXPECT_EQ(SaveKeys::HintKey(17), "HINT_17");
    // Here the variable part comes first and the fixed part is a suffix, the reverse of the prefix
    // keys.
    EXPECT_EQ(SaveKeys::ResourceKey("Wood"), "Wood_RESOURCE");
    EXPECT_EQ(SaveKeys::GoldKey(), "GOLD_VCURRENCY");
}

}  // namespace
}  // namespace game
