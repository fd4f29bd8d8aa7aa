#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/vacuum/vacuum_upgrade.h"

namespace game {

using OnVacuumUpgradeEvent = engine::Event<const VacuumUpgrade*>;

// The vacuum's upgrade sequence and where the player stands in it ("UPGRADE_INDEX"). Lives on
// the global manager; the first one stays and a later one removes its own object.
class VacuumUpgradesManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VacuumUpgradesManager>& type);

    static inline engine::Ref<VacuumUpgradesManager> Instance;

    int defaultUpgradeIndex = 0;                 // designer-set: used when nothing is stored
    std::vector<const VacuumUpgrade*> upgrades;  // designer-set, cheapest first
    OnVacuumUpgradeEvent OnVacuumUpgrade;        // the new current upgrade

    // Advances to the next upgrade, stores and flushes it, and announces it.
    void UpgradeVacuum();
    // Back to the first upgrade (stored, not flushed), without an announcement.
    void ResetUpgradeLevel();
    // Re-reads the stored index, without an announcement.
    void RefreshUpgrade();

    const VacuumUpgrade* GetCurUpgrade() const { return GetUpgrade(curUpgradeIndex); }
    int GetCurUpgradeIndex() const { return curUpgradeIndex; }
    int GetCurUpgradeLevel() const { return curUpgradeLevel; }
    const VacuumUpgrade* GetNextUpgrade() const { return GetUpgrade(curUpgradeIndex + 1); }
    // Null when `index` is outside the list.
    const VacuumUpgrade* GetUpgrade(int index) const;
    int GetLastUpgradeIndex() const { return static_cast<int>(upgrades.size()) - 1; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void LoadStoredIndex();

    int curUpgradeIndex = 0;
    int curUpgradeLevel = 1;
};

}  // namespace game
