#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/bonus/daily_bonus_area.h"

namespace game {

// Opens the bonus area of the player's checkpoint when a bonus is available. A bonus becomes
// available at the first level load of each new local calendar day that starts at a checkpoint
// with a bonus area; the day is stored, so a restart on the same day, or with the clock set
// back, grants nothing more.
class DailyBonusAreasManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DailyBonusAreasManager>& type);
    static inline engine::Ref<DailyBonusAreasManager> Instance;

    // The day (yyyymmdd) the last bonus was granted.
    static inline const std::string LastBonusDayKey = "DAILY_BONUS_LAST_DAY";

    std::vector<engine::Ref<DailyBonusArea>> bonusAreas;  // designer-set

    // Opens the portal of the stored checkpoint's area, if it has one, and spends the bonus.
    void DailyBonusAreaRewardRecieved();
    // The stored checkpoint exists and has a bonus area.
    bool IsBonusAreaAvailbe() const;
    // Grants the day's bonus when today is a later day than the last one granted and the stored
    // checkpoint has a bonus area.
    void TryScheduleBonusArea();
    DailyBonusArea* AreaOf(const Checkpoint* checkpoint) const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    Checkpoint* StoredCheckpoint() const;

    engine::Ref<Checkpoint> startingCheckPoint;
    std::unordered_map<const Checkpoint*, engine::Ref<DailyBonusArea>> checkpointAreas;
};

}  // namespace game
