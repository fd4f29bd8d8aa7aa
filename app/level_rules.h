#pragma once
// The rules of a level, over its snapshot: what a source gives and at which vacuum level, what
// lasts and what runs out, what a factory chain makes, what a shop asks. The bot plans with them
// and the level checker judges with them, so the two never disagree about a level.
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

#include "app/level_model.h"

namespace app {

constexpr int kNeverLevel = INT_MAX;

// What taking from a source hands out: its own stock, what its spawnable's pool hands out, or
// units straight into the inventory.
struct Yield {
    const game::Resource* kind = nullptr;
    int level = 1;      // the vacuum level that gathers it
    int perTake = 0;    // units per object, or per factory unit
    bool vacuum = true;  // gathered by the vacuum (or straight into the inventory)
    bool known = false;  // false: its spawnable has no pool the level keeps (or none seen yet)
};
Yield YieldOf(const LevelSnapshot& level, const Source& source);
bool Gathers(const Yield& yield, int vacuumLevel);
// Paid with another kind (factories) rather than taken.
bool TakesInput(const Source& source);

// A resource object restocks only when it says so and is no spawnable: a spawnable never
// refills by itself, its pads are what lasts.
bool Restocks(bool autoRecharge, bool spawnable);
// Something to take from this source now with a vacuum of `vacuumLevel`.
bool Ripe(const LevelSnapshot& level, const Source& source, int vacuumLevel);
// Will give with this vacuum, now or once restocked.
bool Lasting(const LevelSnapshot& level, const Source& source, int vacuumLevel);

// The cost of reaching vacuum level `level` (level 1 is free); empty past the last upgrade.
std::span<const Need> UpgradeCost(const LevelSnapshot& level, int vacuumLevel);
// The highest vacuum level a shop can sell: its own limit, or the last upgrade.
int ShopTop(const LevelSnapshot& level, int maxLevel);
bool ShopSoldOut(const LevelSnapshot& level, int maxLevel);
// What a shop asks now: the next upgrade's cost, whatever its own list says.
std::span<const Need> ShopPrice(const LevelSnapshot& level);

// Which sources count when asking what can be had.
struct Scope {
    enum Mode {
        Level,  // everything the level holds, at full stock
        Now,    // what is in play now, at the amounts left
    } mode = Level;
    std::span<const engine::Component* const> skipped;  // left out (the bot's blocked targets)
    bool Counts(const Source& s) const;
};

// What can be had at one vacuum level: the kinds that last for ever (from the lowest vacuum
// level that gathers them so) and the stock of the ones that run out, inventory included.
class Availability {
public:
    bool Renewable(const game::Resource* kind) const;
    int RenewableAt(const game::Resource* kind) const;  // kNeverLevel when it runs out
    int Stock(const game::Resource* kind) const;
    bool Covers(const Need& n) const { return Renewable(n.kind) || Stock(n.kind) >= n.required; }
    // More can be had than the `held` already in the inventory.
    bool Beyond(const game::Resource* kind, int held) const {
        return Renewable(kind) || Stock(kind) > held;
    }

    void Clear() { kinds.clear(); }
    void Renew(const game::Resource* kind, int at);
    void AddStock(const game::Resource* kind, long long amount);

private:
    struct Entry {
        const game::Resource* kind;
        int renewableAt;
        int stock;
    };
    Entry* Find(const game::Resource* kind);
    const Entry* Find(const game::Resource* kind) const;
    Entry& At(const game::Resource* kind);
    std::vector<Entry> kinds;
    std::vector<uint8_t> counted;  // per source, while the factories are worked through

    friend void AvailableAt(const LevelSnapshot&, int, const Scope&, Availability&);
};

// A factory's output lasts as long as its input, and outputs may feed further factories.
void AvailableAt(const LevelSnapshot& level, int vacuumLevel, const Scope& scope, Availability& out);
Availability AvailableAt(const LevelSnapshot& level, int vacuumLevel, const Scope& scope = {});

// The vacuum levels at which the level's vacuum-gathered sources of a kind give it, and
// whether any source gives it only by hand. A need whose `highest` is above the vacuum is one
// that a stronger vacuum would open up.
struct GatheringLevels {
    int lowest = kNeverLevel;
    int highest = 0;
    bool byHand = false;
};
GatheringLevels GatheringLevelsOf(const LevelSnapshot& level, const game::Resource* kind,
                                  const Scope& scope = {});

}  // namespace app
