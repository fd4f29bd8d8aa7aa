/*
 * Decides at level start whether a daily bonus is due and opens the portal of the area that
 * belongs to the stored checkpoint. OnStart hides the listed entrances, builds the
 * checkpoint-to-area map, schedules the day's bonus and at once spends it if one is stored. The
 * grant is kept as two integers in the settings store, the last granted day and the available
 * flag. The map has to be filled before scheduling, because the area lookups go through it.
 */
#include "game/bonus/daily_bonus_areas_manager.h"

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/common/save_keys.h"
#include "game/flow/checkpoint.h"
#include "game/flow/checkpoints_manager.h"

namespace game {

void DailyBonusAreasManager::Describe(engine::TypeBuilder<DailyBonusAreasManager>& type) {
    type.Field("bonusAreas", &DailyBonusAreasManager::bonusAreas)
        .Method("DailyBonusAreaRewardRecieved",
                &DailyBonusAreasManager::DailyBonusAreaRewardRecieved)
        .Method("TryScheduleBonusArea", &DailyBonusAreasManager::TryScheduleBonusArea);
}

void DailyBonusAreasManager::OnCreate() {
    Instance = this;
}

void DailyBonusAreasManager::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void DailyBonusAreasManager::OnStart() {
    startingCheckPoint = StoredCheckpoint();
    checkpointAreas.clear();
    for (const auto& ref : bonusAreas) {
        DailyBonusArea* area = ref.Get();
        if (!area) continue;
        area->HideEntrance();
        if (const Checkpoint* checkpoint = area->GetCheckpoint()) {
            // emplace keeps the first area in list order; a later one for the same checkpoint is
            // not entered.
            if (!checkpointAreas.emplace(checkpoint, area).second)
                engine::Log::Warning("DailyBonusAreasManager on " + sceneObject.Path() +
                                     ": two bonus areas belong to one "
                                     "checkpoint; " +
                                     area->sceneObject.Path() + " is never opened.");
        } else {
            engine::Log::Warning("DailyBonusArea on " + area->sceneObject.Path() +
                                 " belongs to no checkpoint.");
        }
    }
    // Scheduling comes first, so a bonus granted on this load also opens on this load; a flag
    // still set from earlier is honoured too.
    TryScheduleBonusArea();
    if (engine::Store::GetInt(SaveKeys::DailyBonusAreaAvailable, 0) > 0)
        DailyBonusAreaRewardRecieved();
}

// An index outside the list (the checkpoints manager reports it) is no checkpoint at all.
Checkpoint* DailyBonusAreasManager::StoredCheckpoint() const {
    const int index = engine::Store::GetInt(SaveKeys::CheckpointIndex, 0);
    const CheckpointsManager* checkpoints = CheckpointsManager::Instance.Get();
    return checkpoints ? checkpoints->GetCheckpoint(index) : nullptr;
}

DailyBonusArea* DailyBonusAreasManager::AreaOf(const Checkpoint* checkpoint) const {
    if (!checkpoint) return nullptr;
    auto it = checkpointAreas.find(checkpoint);
    return it == checkpointAreas.end() ? nullptr : it->second.Get();
}

bool DailyBonusAreasManager::IsBonusAreaAvailbe() const {
    return AreaOf(StoredCheckpoint()) != nullptr;
}

namespace {

// Splits the number by decimal places: 20241305 gives month 202413 % 100 = 13 and is refused,
// 20241205 gives month 12 and day 5 and passes.
bool IsDate(int yyyymmdd) {
    const int month = yyyymmdd / 100 % 100, day = yyyymmdd % 100;
    return yyyymmdd >= 19700101 && yyyymmdd <= 99991231 && month >= 1 && month <= 12 && day >= 1 &&
           day <= 31;
}

}  // namespace

void DailyBonusAreasManager::TryScheduleBonusArea() {
    const int today = engine::Application::TodayLocalDate();
    if (today <= 0) return;
    int last = engine::Store::GetInt(LastBonusDayKey, 0);
    if (last != 0 && !IsDate(last)) {
        // Not a day at all (a damaged store): the bonus days start again from today.
        engine::Log::Warning("The stored day of the last daily bonus, " + std::to_string(last) +
                             ", is no date; it is forgotten.");
        last = 0;
    }
    // Numbers in yyyymmdd form compare in calendar order: 20250101 > 20241231. Equal means today's
    // bonus is already granted, smaller that the clock went back.
    if (today <= last) return;
    // A day spent where no portal can open would be a bonus lost: it waits for a load at a
    // checkpoint that has one.
    if (!IsBonusAreaAvailbe()) return;
    engine::Store::SetInt(LastBonusDayKey, today);
    engine::Store::SetInt(SaveKeys::DailyBonusAreaAvailable, 1);
}

void DailyBonusAreasManager::DailyBonusAreaRewardRecieved() {
    // Read again, because this method is also registered by name and may run after the stored
    // checkpoint has changed.
    startingCheckPoint = StoredCheckpoint();
    if (DailyBonusArea* area = AreaOf(startingCheckPoint.Get())) area->ShowEntrance();
    engine::Store::SetInt(SaveKeys::DailyBonusAreaAvailable, 0);
}

}  // namespace game
