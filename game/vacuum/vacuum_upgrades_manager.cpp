/*
 * Keeps the player's place in the list of vacuum upgrades and saves it. The first manager created
 * becomes Instance and loads the stored index; UpgradeVacuum moves it on, saves and then fires
 * OnVacuumUpgrade. The level is the index plus one and the two are changed together, so code that
 * sets one must set the other.
 */
#include "game/vacuum/vacuum_upgrades_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"

namespace game {

void VacuumUpgradesManager::Describe(engine::TypeBuilder<VacuumUpgradesManager>& type) {
    type.Field("defaultUpgradeIndex", &VacuumUpgradesManager::defaultUpgradeIndex)
        .Field("upgrades", &VacuumUpgradesManager::upgrades)
        .Event("OnVacuumUpgrade", &VacuumUpgradesManager::OnVacuumUpgrade)
        .Method("UpgradeVacuum", &VacuumUpgradesManager::UpgradeVacuum)
        .Method("ResetUpgradeLevel", &VacuumUpgradesManager::ResetUpgradeLevel)
        .Method("RefreshUpgrade", &VacuumUpgradesManager::RefreshUpgrade);
}

void VacuumUpgradesManager::OnCreate() {
    // A second manager leaves before touching Instance or the stored index.
    if (Instance && Instance.Get() != this) {
        GetWorld().Destroy(&sceneObject);
        return;
    }
    Instance = this;
    // Bounded before LoadStoredIndex, which falls back on this value without checking it again.
    if (defaultUpgradeIndex < 0 || defaultUpgradeIndex >= static_cast<int>(upgrades.size()))
        defaultUpgradeIndex = 0;
    if (upgrades.empty())
        engine::Log::Error("VacuumUpgradesManager on " + sceneObject.Path() + " has no upgrades.");
    LoadStoredIndex();
}

void VacuumUpgradesManager::OnDestroy() {
    // A duplicate being destroyed must not clear the first manager's reference.
    if (Instance.Get() == this) Instance.Reset();
}

void VacuumUpgradesManager::LoadStoredIndex() {
    const int stored = engine::Store::GetInt(SaveKeys::UpgradeIndex, defaultUpgradeIndex);
    curUpgradeIndex = stored;
    // A stored index the list does not reach (a shortened list, a damaged store) would leave the
    // game without a vacuum; play on with the default and leave the stored value to the next
    // purchase or reset.
    if (!upgrades.empty() && (stored < 0 || stored >= static_cast<int>(upgrades.size()))) {
        engine::Log::Warning("Stored vacuum upgrade index " + std::to_string(stored) +
                             " is outside the upgrades list; using upgrade " +
                             std::to_string(defaultUpgradeIndex) + ".");
        curUpgradeIndex = defaultUpgradeIndex;
    }
    curUpgradeLevel = curUpgradeIndex + 1;
}

const VacuumUpgrade* VacuumUpgradesManager::GetUpgrade(int index) const {
    // GetNextUpgrade relies on the null given past the end of the list.
    if (index < 0 || index >= static_cast<int>(upgrades.size())) return nullptr;
    return upgrades[static_cast<size_t>(index)];
}

void VacuumUpgradesManager::UpgradeVacuum() {
    // With 3 upgrades, index 1 may move to 2, while at 2 nothing is stored or announced.
    if (curUpgradeIndex + 1 >= static_cast<int>(upgrades.size())) return;
    ++curUpgradeIndex;
    curUpgradeLevel = curUpgradeIndex + 1;
    engine::Store::SetInt(SaveKeys::UpgradeIndex, curUpgradeIndex);
    engine::Store::Flush();
    // Comes last so that listeners read the new index and level, already saved.
    OnVacuumUpgrade.Invoke(GetCurUpgrade());
}

void VacuumUpgradesManager::ResetUpgradeLevel() {
    // Goes to index 0 even when defaultUpgradeIndex names another.
    engine::Store::SetInt(SaveKeys::UpgradeIndex, 0);
    curUpgradeIndex = 0;
    curUpgradeLevel = 1;
}

void VacuumUpgradesManager::RefreshUpgrade() { LoadStoredIndex(); }

}  // namespace game
