/*
 * Gathers the texts under which progress is stored, so that code refers to a key by a member and
 * not by a literal. Some members are complete keys, others are beginnings to which the caller
 * appends an index. The functions at the end cover keys made from a number or an id, and two fixed
 * ones.
 */
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace game {

// The fixed names of stored progress. Components name keys only through these (per-object keys
// are a prefix plus the object's index in its manager's list, e.g. QuestIdPrefix + "3").
struct SaveKeys {
    // Everything here is static, so no object of this type can be made.
    SaveKeys() = delete;

    // `inline` lets these be defined in the header while the whole program shares one string for
    // each. Editing a text makes values saved under the old one unreachable.
    static inline const std::string LevelIndex = "LEVEL_INDEX";
    static inline const std::string CurrentLevel = "CURRENT_LEVEL";
    // The text is shorter than the member name, so a key cannot be worked out from its member.
    static inline const std::string FinishedTutorialLevel = "FINISHED_TUTORIAL";
    static inline const std::string MusicState = "MUSIC_STATE";
    static inline const std::string SFXState = "SFX_STATE";
    static inline const std::string CannonTutorial = "CANNON_TUTORIAL";
    static inline const std::string FactoryTutorial = "FACTORY_TUTORIAL";
    // The trailing underscore belongs to the prefix, so the index is appended directly:
    // "RESOURCE_CONSUMER_" + "2".
    static inline const std::string ResourceConsumerPrefix = "RESOURCE_CONSUMER_";
    static inline const std::string UpgradeIndex = "UPGRADE_INDEX";
    static inline const std::string QuestIdPrefix = "QUEST_";
    // Differs from "QUEST_" at the sixth character, so QUEST_3 and QUESTVALUE_3 stay separate
    // entries.
    static inline const std::string QuestValuePrefix = "QUESTVALUE_";
    static inline const std::string RewardedElementPrefix = "REWARDED_ELEMENT_";
    static inline const std::string HatRVPrefix = "HATRV_";
    // Ends in an underscore as the prefixes do, although the member name does not say Prefix.
    static inline const std::string HatState = "HAT_STATE_";
    static inline const std::string CheckpointIndex = "CHECKPOINT_INDEX";
    static inline const std::string PlayerRatedTheGame = "PLAYER_RATED_THE_GAME";
    static inline const std::string ThanksForPlayingPopup = "THANKS_FOR_PLAYING_POPUP";
    static inline const std::string LevelOneIntroPlayed = "LEVEL_ONE_INTRO_PLAYED";
    static inline const std::string MovementTutorialCompleted = "MOVEMENT_TUTORIAL_COMPLETED";
    static inline const std::string WatchedCinematic = "WATCHED_CINEMATIC";
    static inline const std::string DailyBonusAreaNotificationId =
        "DAILY_BONUS_AREA_NOTIFICATION_ID";
    static inline const std::string D1NotificationId = "D1_NOTIFICATION_ID";
    static inline const std::string D2NotificationId = "D2_NOTIFICATION_ID";
    static inline const std::string D3NotificationId = "D3_NOTIFICATION_ID";
    // The lower-case letters are part of the key; writing it all in capitals would name a
    // different entry.
    static inline const std::string DailyBonusAreaAvailable = "DAILY_BONUS_AREA_Available";
    static inline const std::string LevelChestTaken = "LEVEL_CHEST_TAKEN";
    static inline const std::string HatsIntroduced = "HATS_INTRODUCED";
    static inline const std::string LastSavedLevelIndex = "LAST_SAVED_LEVEL_INDEX";
    // This whole key is also the beginning of LAST_SAVED_LEVEL_INDEX, so keys have to be compared
    // in full.
    static inline const std::string LastSavedLevel = "LAST_SAVED_LEVEL";
    static inline const std::string LastSavedVacuumIndex = "LAST_SAVED_VACUUM_INDEX";
    static inline const std::string PlayerFinishedTheDemo = "PLAYER_FINISHED_THE_DEMO";

    // (member name, key text) for each member above, in declaration order.
    static std::span<const std::pair<std::string_view, std::string_view>> All();

    // Keys the members above do not name.
    static std::string HintKey(int hintIndex);                    // "HINT_" + index
    // Here the id comes first, unlike the prefix keys above.
    static std::string ResourceKey(std::string_view resourceId);  // id + "_RESOURCE"
    static const std::string& GoldKey();                          // "GOLD_VCURRENCY"
    static const std::string& GraphicsQualityKey();               // "GRAPHICS_QUALITY"
};

}  // namespace game
