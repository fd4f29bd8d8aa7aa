/*
 * Lists the fixed save keys as pairs of member name and key text, and builds the keys that have no
 * member of their own. Hint and resource keys are put together on each call, while the gold and
 * graphics quality keys are built once and returned by reference.
 */
#include "game/common/save_keys.h"

#include <array>

namespace game {

// A new key member needs a row here and a larger array size. Too many rows fail to compile, but
// too few leave empty pairs at the end of the list.
std::span<const std::pair<std::string_view, std::string_view>> SaveKeys::All() {
    // Built on first use, after the members above have their texts.
    static const std::array<std::pair<std::string_view, std::string_view>, 31> all = {{
        {"LevelIndex", LevelIndex},
        {"CurrentLevel", CurrentLevel},
        {"FinishedTutorialLevel", FinishedTutorialLevel},
        {"MusicState", MusicState},
        {"SFXState", SFXState},
        {"CannonTutorial", CannonTutorial},
        {"FactoryTutorial", FactoryTutorial},
        {"ResourceConsumerPrefix", ResourceConsumerPrefix},
        {"UpgradeIndex", UpgradeIndex},
        {"QuestIdPrefix", QuestIdPrefix},
        {"QuestValuePrefix", QuestValuePrefix},
        {"RewardedElementPrefix", RewardedElementPrefix},
        {"HatRVPrefix", HatRVPrefix},
        {"HatState", HatState},
        {"CheckpointIndex", CheckpointIndex},
        {"PlayerRatedTheGame", PlayerRatedTheGame},
        {"ThanksForPlayingPopup", ThanksForPlayingPopup},
        {"LevelOneIntroPlayed", LevelOneIntroPlayed},
        {"MovementTutorialCompleted", MovementTutorialCompleted},
        {"WatchedCinematic", WatchedCinematic},
        {"DailyBonusAreaNotificationId", DailyBonusAreaNotificationId},
        {"D1NotificationId", D1NotificationId},
        {"D2NotificationId", D2NotificationId},
        {"D3NotificationId", D3NotificationId},
        {"DailyBonusAreaAvailable", DailyBonusAreaAvailable},
        {"LevelChestTaken", LevelChestTaken},
        {"HatsIntroduced", HatsIntroduced},
        {"LastSavedLevelIndex", LastSavedLevelIndex},
        {"LastSavedLevel", LastSavedLevel},
        {"LastSavedVacuumIndex", LastSavedVacuumIndex},
        {"PlayerFinishedTheDemo", PlayerFinishedTheDemo},
    }};
    // The span and the views inside it refer to static storage, so callers need not copy them.
    return all;
}

std::string SaveKeys::HintKey(int hintIndex) {
    // HintKey(7) gives "HINT_7".
    return "HINT_" + std::to_string(hintIndex);
}

std::string SaveKeys::ResourceKey(std::string_view resourceId) {
    // The view is copied into a string first so that the suffix can be appended: "WOOD" becomes
    // "WOOD_RESOURCE".
    std::string key(resourceId);
    key += "_RESOURCE";
    return key;
}

const std::string& SaveKeys::GoldKey() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialization.
    static const std::string key = "GOLD_VCURRENCY";
    return key;
}

const std::string& SaveKeys::GraphicsQualityKey() {
    static const std::string key = "GRAPHICS_QUALITY";
    return key;
}

}  // namespace game
