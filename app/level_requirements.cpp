/*
 * Judges whether what a level asks for can be gathered in it, using the availability rules of
 * level_rules.h. Run first climbs the vacuum upgrades to find the level reached and what can be
 * had there; the checks of delivery points and shops depend on both. Those checks report needs
 * that cannot be met at all and note uses of finite stock in a shared table. The table is weighed
 * last, once the consumers have been added to it.
 */
#include "app/level_requirements.h"

#include <algorithm>
#include <map>

#include "app/level_rules.h"
#include "game/resources/resource.h"

namespace app {

namespace {

using Kind = LevelIssue::Kind;

// A need without a kind cannot be looked up, so CheckNeed reports it once per delivery point here
// and its loop then passes over it.
bool NamesNoKind(const DeliveryPoint& p) {
    return std::any_of(p.needs.begin(), p.needs.end(), [](const Need& n) { return !n.kind; });
}

// Does one check of one level. Run changes the fields as it goes, so an object is meant for a
// single call.
class RequirementCheck {
public:
    RequirementCheck(const LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues)
        : m(level), scene(scene), issues(issues) {}

    // Returns the vacuum level reached. The order matters: CheckNeed and CheckShop read reach and
    // final, and CheckTotals reads the totals those two have filled.
    int Run() {
        upgradeCount = static_cast<int>(m.upgrades.size());
        for (const DeliveryPoint& s : m.points)
            if (s.kind == PointKind::Shop) shopMax = std::max(shopMax, ShopTop(m, s.maxLevel));
        // Climb the upgrades the level's shops sell while each price can be gathered below it.
        reach = 1;
        // The price of level reach + 1 is judged with what the vacuum of level reach can gather.
        // With shopMax 3, level 2 is tried with the goods of level 1, then level 3 with those of
        // level 2; if the second price fails, reach stays 2. An upgrade with an empty price
        // passes.
        while (reach + 1 <= shopMax) {
            const Availability a = AvailableAt(m, reach);
            const std::span<const Need> cost = UpgradeCost(m, reach + 1);
            // Each price is compared with the full stock, without taking off what earlier upgrades
            // cost. Competition for the same stock is left to CheckTotals.
            if (!std::all_of(cost.begin(), cost.end(), [&](const Need& n) { return !n.kind || a.Covers(n); }))
                break;
            ++reach;
        }
        // Computed after the climb, since a stronger vacuum can open up sources that the earlier
        // levels could not use.
        final = AvailableAt(m, reach);

        for (const DeliveryPoint& p : m.points)
            if (p.kind != PointKind::Shop) CheckNeed(p);
        for (const DeliveryPoint& p : m.points)
            if (p.kind == PointKind::Shop) CheckShop(p);
        CheckTotals();
        return reach;
    }

private:
    void Report(const std::string& object, const std::string& detail) {
        issues.push_back({Kind::Requirement, scene, object, detail});
    }

    // Sorts each need into one of three outcomes: renewable and so met, finite and so entered in
    // totals, or reported as unobtainable.
    void CheckNeed(const DeliveryPoint& p) {
        const std::string type(p.type);
        if (NamesNoKind(p)) Report(p.path, type + " has a requirement that names no resource kind");
        for (const Need& k : p.needs) {
            if (!k.kind || k.required <= 0) continue;
            // Comes before the availability test because a kind the inventory does not keep is out
            // of reach however many sources give it. Levels without an inventory skip this test.
            if (m.hasInventory && !m.Keeps(k.kind)) {
                Report(p.path, type + " needs " + std::to_string(k.required) + " " + KindName(k.kind) +
                                   ": the level's inventory keeps no " + KindName(k.kind) +
                                   ", so none can be gathered or delivered");
                continue;
            }
            if (final.Renewable(k.kind)) continue;
            // Any stock above zero is enough to pass here. Whether it covers the amount is decided
            // in CheckTotals, even when this is the only consumer.
            if (final.Stock(k.kind) > 0) {
                Use(k.kind, {p.path, type, k.required});
                continue;
            }
            Report(p.path, type + " needs " + std::to_string(k.required) + " " + KindName(k.kind) + ": " +
                               WhyUnobtainable(k.kind));
        }
    }

    // Upgrades up to reach are known to be affordable, so they only enter their finite costs in
    // totals. The first level above reach has its uncovered costs reported, and the walk ends
    // there.
    void CheckShop(const DeliveryPoint& s) {
        const int top = ShopTop(m, s.maxLevel);
        for (int level = 2; level <= top; ++level) {
            const std::span<const Need> cost = UpgradeCost(m, level);
            const Availability below = AvailableAt(m, level - 1);
            if (level <= reach) {
                // Renewability is asked at the level below, because the price has to be paid
                // before the stronger vacuum is owned.
                for (const Need& k : cost)
                    if (k.kind && !below.Renewable(k.kind) && k.required > 0)
                        Use(k.kind, {s.path, "VacuumUpgradeShop", k.required});
                continue;
            }
            // Only the costs that block the upgrade are reported; one that is covered at the level
            // below is left out.
            for (const Need& k : cost) {
                if (!k.kind || below.Covers(k)) continue;
                Report(s.path, "VacuumUpgradeShop cannot sell vacuum level " + std::to_string(level) + ": it costs " +
                                   std::to_string(k.required) + " " + KindName(k.kind) + ", which " +
                                   (level - 1 > reach ? "needs vacuum level " + std::to_string(level - 1) + " first"
                                                      : "cannot be had at vacuum level " + std::to_string(level - 1) +
                                                            ": " + WhyUnobtainableBelow(k, below)));
            }
            return;  // the levels above cannot be reached either
        }
    }

    // Kinds that never restock: what every consumer asks for must fit in the level's stock.
    void CheckTotals() {
        for (const auto& [path, uses] : totals) {
            // Summed in 64 bits so that many large needs cannot overflow an int. With a stock of
            // 10 and needs of 6 and 7, the sum 13 exceeds it and both consumers get an issue,
            // though either alone would fit.
            long long required = 0;
            for (const auto& u : uses.users) required += u.amount;
            const int stock = final.Stock(uses.kind);
            if (required <= stock) continue;
            const std::string name = KindName(uses.kind);
            for (const auto& u : uses.users)
                Report(u.consumer, u.type + " needs " + std::to_string(u.amount) + " " + name + ": " + name +
                                       " does not restock in this level, and its " + std::to_string(stock) +
                                       " in all fall short of the " + std::to_string(required) +
                                       " its consumers need together");
        }
    }

    // Tells a stock that is too small from none at all, as WhyUnobtainable only explains the
    // latter.
    std::string WhyUnobtainableBelow(const Need& k, const Availability& a) const {
        if (a.Stock(k.kind) > 0)
            return "only " + std::to_string(a.Stock(k.kind)) + " that does not restock can be had";
        return WhyUnobtainable(k.kind);
    }

    // Gathers clues from the kind's sources, then returns the first reason that applies: too weak
    // a vacuum, a factory without input, a missing pool, gathering by hand, and last no source.
    std::string WhyUnobtainable(const game::Resource* kind) const {
        const GatheringLevels g = GatheringLevelsOf(m, kind);
        bool padWithoutPool = false;
        std::string factoryNote;
        for (const Source& s : m.sources) {
            if (s.kind != kind) continue;
            if ((s.how == SourceKind::Pad || s.how == SourceKind::Handle) && !YieldOf(m, s).known) padWithoutPool = true;
            // With several factories for the kind, the last one in the source list is the one
            // named.
            if (TakesInput(s))
                factoryNote = "the factory " + s.path + " makes it from " + KindName(s.input.kind) +
                              ", which cannot be had";
        }
        // kNeverLevel means that no vacuum-gathered source was found, so there is no level to name
        // and the later reasons are tried.
        if (g.lowest != kNeverLevel && g.lowest > reach) {
            std::string why = "every source of it needs vacuum level " + std::to_string(g.lowest) +
                              ", but the level reaches only level " + std::to_string(reach);
            // Goes from the widest limit to the narrowest. If the kind needs level 4 and there are
            // 3 upgrades, shops do not matter; with 5 upgrades the shops are blamed, and only when
            // they sell level 4 is the price of the next upgrade the cause.
            if (g.lowest > upgradeCount)
                why += " (there are only " + std::to_string(upgradeCount) + " vacuum upgrades)";
            else if (!HasShop())
                why += " (the level has no VacuumUpgradeShop)";
            else if (shopMax < g.lowest)
                why += " (its shops sell up to level " + std::to_string(shopMax) + ")";
            else
                why += " (the upgrade to level " + std::to_string(reach + 1) +
                       " costs resources that cannot be had below it)";
            return why;
        }
        if (!factoryNote.empty()) return factoryNote;
        if (padWithoutPool) return "its spawners name a spawnable the level keeps no pool for";
        if (g.byHand) return "its only sources are not gathered by the vacuum";
        return "the level has no source of it (no vacuum-gathered object, spawner or factory output)";
    }

    bool HasShop() const {
        return std::any_of(m.points.begin(), m.points.end(), [](const DeliveryPoint& p) { return p.kind == PointKind::Shop; });
    }

    struct User {
        std::string consumer;
        std::string type;
        int amount;
    };
    // The demand on one kind that runs out, kept per consumer so that a shortage can be reported
    // at each of them.
    struct Uses {
        const game::Resource* kind = nullptr;
        std::vector<User> users;
    };
    // Keyed by the kind's asset path, so that the report lists kinds in the same order every run.
    void Use(const game::Resource* kind, User user) {
        Uses& uses = totals[kind->path];
        uses.kind = kind;
        uses.users.push_back(std::move(user));
    }

    const LevelSnapshot& m;
    // Held by reference, like the level and the issue list, so all three must outlive the check.
    const std::string& scene;
    std::vector<LevelIssue>& issues;
    int upgradeCount = 0;
    // Starts at 1, the vacuum the player begins with, so a level without shops leaves the climb at
    // once.
    int shopMax = 1;
    int reach = 1;
    Availability final;
    std::map<std::string, Uses> totals;
};

}  // namespace

int CheckRequirements(const LevelSnapshot& level, const std::string& scene, std::vector<LevelIssue>& issues) {
    return RequirementCheck(level, scene, issues).Run();
}

// Shops count as consumers even with no needs of their own, since their prices come from the
// upgrades. Other points count only if at least one need names a kind.
std::string RequirementSummary(const LevelSnapshot& level, int reach) {
    size_t consumers = 0;
    for (const DeliveryPoint& p : level.points)
        consumers += p.kind == PointKind::Shop ||
                     std::any_of(p.needs.begin(), p.needs.end(), [](const Need& n) { return n.kind != nullptr; });
    return std::to_string(consumers) + " consumers, " + std::to_string(level.sources.size()) +
           " sources, vacuum reaches level " + std::to_string(reach);
}

}  // namespace app
