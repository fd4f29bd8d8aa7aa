/*
 * Empties a level snapshot for the next read and answers lookups over its rows. Clear only sets
 * the tables' counts back, so their memory serves the next read, and the lookups scan from the
 * front.
 */
#include "app/level_model.h"

#include "game/resources/resource.h"

namespace app {

void LevelSnapshot::Clear() {
    points.Clear();
    sources.Clear();
    spawnables.Clear();
    inventory.Clear();
    upgrades.Clear();
    rounds.Clear();
    tickets.Clear();
    puzzles.Clear();
    mounts.Clear();
    links.Clear();
    hasInventory = false;
    vacuumLevel = 1;
    growing = false;
    hasPlayer = false;
    player = nozzle = levelEnd = engine::vec3(0);
    hasLevelEnd = false;
    watching.clear();
}

// Rows of one kind add up: 3 in one inventory and 4 in another give 7.
int LevelSnapshot::HeldOf(const game::Resource* kind) const {
    if (!kind) return 0;
    int sum = 0;
    for (const Held& h : inventory)
        if (h.kind == kind) sum += h.amount;
    return sum;
}

// A kind held at amount 0 still counts as kept, which HeldOf cannot tell from a missing one.
bool LevelSnapshot::Keeps(const game::Resource* kind) const {
    for (const Held& h : inventory)
        if (h.kind == kind) return true;
    return false;
}

const Spawnable* LevelSnapshot::FindSpawnable(const game::SpawnableScriptableResource* s) const {
    if (!s) return nullptr;
    for (const Spawnable& x : spawnables)
        if (x.spawnable == s) return &x;
    return nullptr;
}

// Overwriting in place keeps one row per spawnable, so FindSpawnable may stop at its first match.
void LevelSnapshot::NoteSpawnable(const Spawnable& s) {
    for (Spawnable& x : spawnables)
        if (x.spawnable == s.spawnable) {
            x = s;
            return;
        }
    spawnables.Add() = s;
}

std::string KindName(const game::Resource* kind) {
    if (!kind) return "nothing";
    return kind->Id().empty() ? kind->path : kind->Id();
}

}  // namespace app
