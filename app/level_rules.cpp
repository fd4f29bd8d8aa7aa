/*
 * Answers what a level can give and what it asks, from the snapshot alone. YieldOf works out what
 * a source hands out, and Gathers decides whether a given vacuum can take it; the other source
 * rules build on these two. AvailableAt combines them over the whole level, first the inventory
 * and plain sources, then the factories that feed on them. Callers pick through Scope between the
 * level at full stock and its present state.
 */
#include "app/level_rules.h"

#include <algorithm>

namespace app {

// Units that go straight into the inventory need no vacuum level, so they keep the defaults of
// level 1 and vacuum true. A spawnable that FindSpawnable does not know leaves known false, which
// makes Gathers refuse it.
Yield YieldOf(const LevelSnapshot& level, const Source& s) {
    Yield y;
    if (s.intoInventory) {
        y.kind = s.kind;
        y.perTake = 1;
        y.known = true;
    } else if (s.spawnable) {
        if (const Spawnable* made = level.FindSpawnable(s.spawnable)) {
            y.kind = made->kind;
            // Levels below 1 are raised to 1, the lowest vacuum there is.
            y.level = std::max(made->level, 1);
            y.perTake = made->stock;
            y.vacuum = made->vacuum;
            y.known = true;
        }
    } else {
        y.kind = s.kind;
        y.level = std::max(s.level, 1);
        y.perTake = s.stock;
        y.vacuum = s.vacuum;
        y.known = true;
    }
    return y;
}

bool Gathers(const Yield& y, int vacuumLevel) {
    return y.known && y.kind && y.vacuum && y.level <= vacuumLevel;
}

bool TakesInput(const Source& s) {
    return s.how == SourceKind::Factory;
}

bool Restocks(bool autoRecharge, bool spawnable) {
    return autoRecharge && !spawnable;
}

bool Ripe(const LevelSnapshot& level, const Source& s, int vacuumLevel) {
    return !TakesInput(s) && s.ripe && Gathers(YieldOf(level, s), vacuumLevel);
}

bool Lasting(const LevelSnapshot& level, const Source& s, int vacuumLevel) {
    // Unlike Ripe, accepts an emptied source as long as it is refilling, so planning does not drop
    // it while it recovers.
    return !TakesInput(s) && s.active && (!s.depleted || s.refilling) && Gathers(YieldOf(level, s), vacuumLevel);
}

std::span<const Need> UpgradeCost(const LevelSnapshot& level, int vacuumLevel) {
    // The entry for level n is at index n - 1, so level 2 reads upgrades[1]. Levels under 1 are
    // read as level 1, which keeps the index from wrapping round to a huge value.
    const size_t index = static_cast<size_t>(std::max(vacuumLevel, 1) - 1);
    if (index >= level.upgrades.size()) return {};
    return level.upgrades[index].needs;
}

int ShopTop(const LevelSnapshot& level, int maxLevel) {
    return std::min(maxLevel, static_cast<int>(level.upgrades.size()));
}

bool ShopSoldOut(const LevelSnapshot& level, int maxLevel) {
    return level.vacuumLevel >= ShopTop(level, maxLevel);
}

std::span<const Need> ShopPrice(const LevelSnapshot& level) {
    return UpgradeCost(level, level.vacuumLevel + 1);
}

// Level mode ignores both the active flag and the skipped list. In Now mode a source whose
// component is gone cannot match the skipped list and still counts if its row is active.
bool Scope::Counts(const Source& s) const {
    if (mode == Level) return true;
    if (!s.active) return false;
    if (const engine::Component* c = s.ref.Get())
        for (const engine::Component* skip : skipped)
            if (skip == c) return false;
    return true;
}

Availability::Entry* Availability::Find(const game::Resource* kind) {
    for (Entry& e : kinds)
        if (e.kind == kind) return &e;
    return nullptr;
}

const Availability::Entry* Availability::Find(const game::Resource* kind) const {
    for (const Entry& e : kinds)
        if (e.kind == kind) return &e;
    return nullptr;
}

// The returned reference points into the vector, so it must not be kept across another call that
// may add an entry.
Availability::Entry& Availability::At(const game::Resource* kind) {
    if (Entry* e = Find(kind)) return *e;
    // A new entry starts as not renewable with no stock, so that Renew's minimum and AddStock's
    // sum work from the first call.
    kinds.push_back({kind, kNeverLevel, 0});
    return kinds.back();
}

bool Availability::Renewable(const game::Resource* kind) const {
    return RenewableAt(kind) != kNeverLevel;
}

int Availability::RenewableAt(const game::Resource* kind) const {
    const Entry* e = Find(kind);
    return e ? e->renewableAt : kNeverLevel;
}

int Availability::Stock(const game::Resource* kind) const {
    const Entry* e = Find(kind);
    return e ? e->stock : 0;
}

void Availability::Renew(const game::Resource* kind, int at) {
    Entry& e = At(kind);
    e.renewableAt = std::min(e.renewableAt, at);
}

void Availability::AddStock(const game::Resource* kind, long long amount) {
    if (amount <= 0) return;
    Entry& e = At(kind);
    // Added in 64 bits and capped at half of INT_MAX, so the sum fits an int and leaves callers
    // room to add to it.
    e.stock = static_cast<int>(std::min<long long>(e.stock + amount, INT_MAX / 2));
}

void AvailableAt(const LevelSnapshot& level, int vacuumLevel, const Scope& scope, Availability& a) {
    // Clearing first lets a caller pass the same object again and reuse its memory.
    a.Clear();
    for (const Held& h : level.inventory)
        if (h.kind) a.AddStock(h.kind, h.amount);
    for (const Source& s : level.sources) {
        if (TakesInput(s) || !scope.Counts(s)) continue;
        if (scope.mode == Scope::Now && !Lasting(level, s, vacuumLevel)) continue;
        const Yield y = YieldOf(level, s);
        if (!Gathers(y, vacuumLevel)) continue;
        // Renew keeps the lowest level at which the kind lasts, while finite stocks add up. A kind
        // can have both.
        if (s.restocks) a.Renew(y.kind, y.level);
        else a.AddStock(y.kind, scope.mode == Scope::Now ? s.amount : s.stock);
    }
    // Factories, until no more of them can be fed; each counts once.
    std::vector<uint8_t>& counted = a.counted;
    counted.assign(level.sources.size(), 0);
    // Repeats because a factory may depend on one later in the list. The loop ends, as each
    // further pass needs at least one newly counted factory.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < level.sources.size(); ++i) {
            const Source& f = level.sources[i];
            if (counted[i] || !TakesInput(f) || !scope.Counts(f)) continue;
            // A required amount of zero or less would break the division below.
            if (!f.input.kind || f.input.required <= 0 || !f.kind) continue;
            const Yield y = YieldOf(level, f);
            if (!Gathers(y, vacuumLevel)) continue;
            const long long perUnit = y.perTake;
            if (a.Renewable(f.input.kind)) {
                // The output lasts only from the level where both the input lasts and the output
                // can be gathered: input from level 2 and output at level 3 give 3.
                a.Renew(f.kind, std::max(a.RenewableAt(f.input.kind), y.level));
            } else if (a.Stock(f.input.kind) >= f.input.required || f.queued > 0) {
                // Only whole batches count. A stock of 10 with 3 required makes 3 batches; at 2
                // per batch, 1 queued and 5 per unit that is (3 * 2 + 1) * 5 = 35.
                const long long batches = a.Stock(f.input.kind) / f.input.required;
                a.AddStock(f.kind, (batches * std::max(f.perBatch, 0) + f.queued) * perUnit);
            } else {
                // Left uncounted, so a later pass can try again once another factory has supplied
                // the input.
                continue;
            }
            counted[i] = 1;
            changed = true;
        }
    }
}

Availability AvailableAt(const LevelSnapshot& level, int vacuumLevel, const Scope& scope) {
    Availability a;
    AvailableAt(level, vacuumLevel, scope, a);
    return a;
}

// Looks at sources that are taken directly; factories are left out. If no vacuum source matches,
// lowest stays kNeverLevel and highest stays 0.
GatheringLevels GatheringLevelsOf(const LevelSnapshot& level, const game::Resource* kind,
                                  const Scope& scope) {
    GatheringLevels g;
    for (const Source& s : level.sources) {
        if (TakesInput(s) || s.kind != kind || !scope.Counts(s)) continue;
        const Yield y = YieldOf(level, s);
        if (!y.known) continue;
        if (!y.vacuum) g.byHand = true;
        else g.lowest = std::min(g.lowest, y.level), g.highest = std::max(g.highest, y.level);
    }
    return g;
}

}  // namespace app
