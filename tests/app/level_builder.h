/*
 * Builds a level snapshot in memory, so planning can be tested without loading a scene. The
 * constructor sets up what the tests share, and each helper appends one entry with working
 * defaults and returns it, so a test can change just the field it is about. Entries refer to
 * resources by address, so a level must use the builder's own resource members and must not
 * outlive the builder.
 */
#pragma once
// Hand-made level snapshots for the planner and rules tests: a few resource kinds, a vacuum with
// two upgrades (the second costs 5 grass), the player at the origin and a level end far ahead.
#include <string>

#include "app/level_model.h"
#include "game/resources/resource.h"

namespace testsupport {

class LevelBuilder {
public:
    LevelBuilder() {
        // The list holds pointers so that the members themselves get their path, not copies of
        // them.
        for (game::Resource* r : {&grass, &stone, &sand, &wood, &glass}) r->path = "data/resources/" + r->id + ".json";
        sandPile.resourceType = &sand;
        sandPile.path = "data/spawnables/sand.json";
        // The first upgrade is left without a price, as it stands for the vacuum already owned.
        level.upgrades.Add();
        level.upgrades.Add().needs.push_back({&grass, 5, 0});
        level.hasPlayer = true;
        level.hasLevelEnd = true;
        level.levelEnd = {0, 0, 50};
        level.hasInventory = true;
        // Every kind gets a row at 0, because Hold only changes rows that exist.
        for (game::Resource* r : {&grass, &stone, &sand, &wood, &glass}) level.inventory.Add() = {r, 0};
    }

    // Sets the amount instead of adding to it. Kinds are compared by address, so a copy of a
    // resource would match no row and change nothing.
    void Hold(const game::Resource& kind, int amount) {
        for (app::Held& h : level.inventory)
            if (h.kind == &kind) h.amount = amount;
    }

    // Callers finish with the returned reference before they add another point.
    app::DeliveryPoint& Area(const std::string& name, const game::Resource& kind, int required, engine::vec3 at) {
        app::DeliveryPoint& p = level.points.Add();
        p.name = p.path = name;
        p.type = "Area";
        p.needs.push_back({&kind, required, 0});
        p.open = true;
        p.volume = at;
        return p;
    }

    // A shop whose price is the next upgrade, as the reader fills it.
    app::DeliveryPoint& Shop(const std::string& name, int maxLevel, engine::vec3 at) {
        app::DeliveryPoint& p = level.points.Add();
        p.kind = app::PointKind::Shop;
        p.name = p.path = name;
        p.type = "VacuumUpgradeShop";
        p.maxLevel = maxLevel;
        p.open = true;
        p.volume = at;
        // Levels count from 1 and the list from 0, so the current level is the index of the next
        // upgrade: at level 1 this is entry 1, priced at 5 grass. At level 2 the index equals the
        // size and the shop keeps no price.
        const size_t next = static_cast<size_t>(level.vacuumLevel);
        if (next < level.upgrades.size()) p.needs = level.upgrades[next].needs;
        return p;
    }

    app::Source& Object(const std::string& name, const game::Resource& kind, int vacuumLevel, engine::vec3 at,
                        bool restocks = true) {
        app::Source& s = level.sources.Add();
        s.how = app::SourceKind::Object;
        s.name = s.path = name;
        s.kind = &kind;
        s.level = vacuumLevel;
        s.stock = s.amount = 4;
        s.restocks = restocks;
        s.active = s.ripe = true;
        s.point = at;
        return s;
    }

    // A pad dropping sand piles that any vacuum takes.
    app::Source& Pad(const std::string& name, engine::vec3 at, int pileLevel = 1) {
        // The pad itself carries no vacuum level. The level its piles need is recorded with the
        // spawnable, and the pad is tied to it through sandPile.
        level.NoteSpawnable({&sandPile, &sand, pileLevel, 3, true, true});
        app::Source& s = level.sources.Add();
        s.how = app::SourceKind::Pad;
        s.name = s.path = name;
        s.kind = &sand;
        s.spawnable = &sandPile;
        s.active = s.ripe = s.restocks = true;
        s.point = at;
        return s;
    }

    // A factory that puts its output straight into the inventory.
    app::Source& Factory(const std::string& name, const game::Resource& input, int batch,
                         const game::Resource& output, int perBatch, engine::vec3 at) {
        app::Source& s = level.sources.Add();
        s.how = app::SourceKind::Factory;
        s.name = s.path = name;
        s.kind = &output;
        // The input row holds the size of one batch, not the total needed. The factory is active
        // but not marked ripe.
        s.input = {&input, batch, 0};
        s.perBatch = perBatch;
        s.intoInventory = true;
        s.active = true;
        s.point = s.output = at;
        return s;
    }

    game::Resource grass{Kind("Grass")}, stone{Kind("Stone")}, sand{Kind("Sand")}, wood{Kind("Wood")},
        glass{Kind("Glass")};
    // Declared before the level, as are the resources, so the level that points at them is
    // destroyed first.
    game::SpawnableScriptableResource sandPile;
    app::LevelSnapshot level;

private:
    // Static, so the member initializers above can call it before the builder is complete.
    static game::Resource Kind(const std::string& id) {
        game::Resource r;
        r.id = id;
        return r;
    }
};

}  // namespace testsupport
