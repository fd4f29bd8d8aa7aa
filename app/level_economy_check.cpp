#include "app/level_economy_check.h"

#include "app/level_rules.h"
#include "game/resources/resource.h"

namespace app {

void CheckEconomy(const LevelSnapshot& level, const std::string& scene, int reach,
                  std::vector<LevelIssue>& issues) {
    for (const DeliveryPoint& trade : level.points) {
        if (trade.kind != PointKind::Trade) continue;
        const engine::Component* trader = trade.ref.Get();
        // The level as it would be without this trader's reward: a price paid with what the
        // trade hands out could never be paid the first time.
        LevelSnapshot without = level;
        for (Source& s : without.sources) {
            if (!trader || s.ref.Get() != trader) continue;
            if (level.hasInventory && s.kind && !level.Keeps(s.kind))
                issues.push_back({LevelIssue::Kind::Requirement, scene, trade.path,
                                  std::string(trade.type) + " hands out " +
                                      std::to_string(s.stock) + " " + KindName(s.kind) +
                                      ", which the level's inventory does not keep"});
            s.stock = s.amount = 0;
            s.restocks = false;
        }
        // A price the level cannot give at all is reported with every other delivery point's needs.
        const Availability a = AvailableAt(without, reach);
        const Availability all = AvailableAt(level, reach);
        for (const Need& n : trade.needs) {
            if (!n.kind || n.required <= 0 || a.Covers(n) || !all.Covers(n)) continue;
            issues.push_back({LevelIssue::Kind::Requirement, scene, trade.path,
                              std::string(trade.type) + " asks " + std::to_string(n.required) +
                                  " " + KindName(n.kind) + ", which only its own trade hands out"});
        }
    }
}

}  // namespace app
