#pragma once
// A level as the bot plays it and the level checker judges it: one snapshot of the live world,
// plain rows that outlive the world they were read from (component handles read empty then).
// Reading it is level_reader.h; what it allows is level_rules.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace game {
class Resource;
class SpawnableScriptableResource;
}  // namespace game

namespace app {

// The rows of one table. Reading again reuses them, and the capacity of their names and lists,
// since the bot reads the level four times a game second. A row's reference holds until the
// next Add.
template <class T>
class Rows {
public:
    T& Add() {
        if (count == rows.size()) rows.emplace_back();
        T& row = rows[count++];
        Recycle(row);
        return row;
    }
    void Clear() { count = 0; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) { return rows[i]; }
    const T& operator[](size_t i) const { return rows[i]; }
    T* begin() { return rows.data(); }
    T* end() { return rows.data() + count; }
    const T* begin() const { return rows.data(); }
    const T* end() const { return rows.data() + count; }

private:
    // Back to a fresh row, keeping what its strings and lists had allocated.
    static void Recycle(T& row) {
        T fresh;
        if constexpr (requires { row.name; }) Keep(fresh.name, row.name);
        if constexpr (requires { row.path; }) Keep(fresh.path, row.path);
        if constexpr (requires { row.needs; }) Keep(fresh.needs, row.needs);
        row = std::move(fresh);
    }
    template <class C>
    static void Keep(C& fresh, C& old) {
        fresh.swap(old);
        fresh.clear();
    }

    std::vector<T> rows;
    size_t count = 0;
};

// One requirement of a delivery point, or one item of a price.
struct Need {
    const game::Resource* kind = nullptr;  // null: the designer named no kind
    int required = 0;
    int delivered = 0;
    int Missing() const { return required > delivered ? required - delivered : 0; }
};

enum class PointKind : uint8_t { Consumer, Quest, Shop, Factory, Chest, Trade, Event, Hats, Round };

// Somewhere the player hands resources over: a consumer (areas, stairs), a requirements quest,
// a vacuum shop (its price is the next upgrade) or a factory's panel (one batch of its input);
// or something else the player does for the level (autoplay_economy.h): a gold chest to claim,
// a trader to pay, an event quest to walk up to, the hat shop to buy from; or a cannon round the
// level needs won (autoplay_cannons.h: no needs; its volume is the seat of its cannon).
struct DeliveryPoint {
    PointKind kind = PointKind::Consumer;
    engine::Ref<engine::Component> ref;
    std::string name;       // the object's name
    std::string path;       // the object's path, when the read asked for paths
    std::string_view type;  // the component's type name
    std::vector<Need> needs;  // in requirement order, the missing ones included
    bool listed = true;       // the level's manager lists it (all are, when it has none)
    bool open = false;        // takes deliveries now
    bool complete = false;
    int stage = 0;     // areas: locked * 2 + discovered, progress the bot watches
    int maxLevel = 0;  // shops: the highest vacuum level sold here
    engine::vec3 volume{0};  // where to stand to deliver

    int Delivered() const {
        int sum = 0;
        for (const Need& n : needs) sum += n.delivered;
        return sum;
    }
};

// How a source is taken.
enum class SourceKind : uint8_t {
    Object,   // a resource object the vacuum gathers where it stands
    Pad,      // a spawner: stepping on it drops a spawnable object
    Factory,  // paid a batch of one kind, it makes another
    Handle,   // a capstan: turning it drops a spawnable object
    Horn,     // a resource object the vacuum cannot take, harvested by a ridden mount's horn
};

// Somewhere a resource kind comes from.
struct Source {
    SourceKind how = SourceKind::Object;
    engine::Ref<engine::Component> ref;
    std::string name;
    std::string path;
    const game::Resource* kind = nullptr;  // what it gives
    // Pads and factories: what they hand out (a factory that fills the inventory has none).
    const game::SpawnableScriptableResource* spawnable = nullptr;
    // What a source without a spawnable gives from its own stock:
    int level = 0;           // the vacuum level needed
    int stock = 0;           // the full stock
    int amount = 0;          // what is left now
    bool vacuum = true;      // gathered by the vacuum at all
    bool restocks = false;   // gives again and again: objects that refill, pads
    bool active = false;     // in play: in the level, and for pads and factories open for use
    bool ripe = false;       // something to take now, vacuum level aside
    bool refilling = false;  // empty and restocking
    bool depleted = false;
    Need input;              // factories: the kind paid and the batch
    int perBatch = 0;        // factories: units made per batch
    int queued = 0;          // factories: units paid for and not yet made
    bool intoInventory = false;  // factories: the output goes straight into the inventory
    engine::vec3 point{0};   // where it is: the object's volume, the pad, the factory's panel
    engine::vec3 output{0};  // factories: where the output appears (the panel, with nowhere set)
};

// What one spawnable description hands out, as one object of its pool has it.
struct Spawnable {
    const game::SpawnableScriptableResource* spawnable = nullptr;
    const game::Resource* kind = nullptr;
    int level = 0;
    int stock = 0;
    bool vacuum = true;
    bool seen = true;  // false: the pool has handed nothing out yet and this is a guess
};

// A puzzle the bot solves from the level's data: the spots to step on, in the solution's order
// (app/autoplay_devices.h).
struct Puzzle {
    engine::Ref<engine::Component> ref;
    std::string name;
    std::string path;
    std::vector<engine::vec3> steps;   // where each piece of the solution is stepped on
    std::vector<engine::vec3> others;  // the puzzle's pieces that are not in the solution
    int done = 0;                      // pieces of the solution matched so far
    bool solved = false;
    bool open = false;  // every piece can be stepped on now
};

struct Held {
    const game::Resource* kind = nullptr;
    int amount = 0;
};

// A round of target shooting and the cannon whose seat starts it (autoplay_cannons.h).
struct Round {
    engine::Ref<engine::Component> ref;     // the round's CannonTargetsManager
    engine::Ref<engine::Component> cannon;  // the cannon whose taking starts it, if any
    std::string name;
    std::string path;
    engine::vec3 seat{0};  // the middle of the volume that seats the player at that cannon
    bool hasCannon = false;
    bool hasSeat = false;
    int targets = 0;    // targets listed
    int goal = 0;
    int most = -1;      // the most a round can score; -1 when targets come back again and again
    bool played = false;  // the level listens to its win, or its hits feed tickets: the bot plays it
    bool running = false;
    bool won = false;
};

// A tickets counter that hits in cannon rounds feed, the snow gallery's (autoplay_cannons.h).
struct Tickets {
    engine::Ref<engine::Component> ref;  // the SnowShootingQuest
    std::string name;
    std::string path;
    int required = 0;
    int held = 0;
    int most = 0;  // the most one round of a round that feeds it gives; -1 when there is no bound
    bool fed = false;  // some round's hits or win give it tickets
    bool collected = false;
};

struct Upgrade {
    std::vector<Need> needs;  // the designer's list, unnamed kinds included
};

// A mount the bot can ride (level_travel.h reads them).
struct Mount {
    engine::Ref<engine::Component> ref;  // the DinoMount
    std::string name;
    std::string path;
    bool rideable = false;   // wired so that riding it works and its horn strikes
    bool available = false;  // its mount point is on
    bool ridden = false;
    engine::vec3 mountPoint{0};     // where to stand to get on
    engine::vec3 at{0};             // where the mount is
    engine::vec3 dismountPoint{0};  // a volume to ride into to get off, when it is no button
    engine::Ref<engine::Component> dismountButton;  // a button to tap to get off
};

enum class LinkKind : uint8_t { Station, Balloon };

// A trip that carries the player across the level: a station to one of its targets, or a
// balloon from where it stands to its arrival point.
struct TravelLink {
    LinkKind kind = LinkKind::Station;
    engine::Ref<engine::Component> ref;  // the station or balloon stepped into
    engine::Ref<engine::Component> to;   // stations: the station travelled to
    std::string name;
    std::string path;
    engine::vec3 entry{0};  // where to step in
    engine::vec3 exit{0};   // where the trip leaves the player
    bool ready = false;     // can be taken now
};

struct LevelSnapshot {
    Rows<DeliveryPoint> points;  // consumers and shops, quests, then factories
    Rows<Source> sources;        // objects, pads, then factories
    Rows<Spawnable> spawnables;
    Rows<Held> inventory;        // every kind the inventory keeps
    Rows<Upgrade> upgrades;      // by vacuum level: [0] is level 1's, cheapest first
    Rows<Round> rounds;          // each also a Round delivery point when played
    Rows<Tickets> tickets;       // the counters the rounds feed, and any fed by none
    Rows<Puzzle> puzzles;
    Rows<Mount> mounts;
    Rows<TravelLink> links;
    bool hasInventory = false;
    int vacuumLevel = 1;
    bool growing = false;  // new ground is still growing after a completion
    bool hasPlayer = false;
    engine::vec3 player{0};
    engine::vec3 nozzle{0};  // from the player to the middle of the vacuum's reach, flat
    bool hasLevelEnd = false;
    engine::vec3 levelEnd{0};
    // Set while the level plays something to watch (the end-of-level map, a cutscene): what.
    std::string watching;

    void Clear();
    int HeldOf(const game::Resource* kind) const;
    bool Keeps(const game::Resource* kind) const;
    const Spawnable* FindSpawnable(const game::SpawnableScriptableResource* s) const;
    // Notes what a spawnable hands out; a later sighting replaces a guess or an earlier one.
    void NoteSpawnable(const Spawnable& s);
};

// A kind as the player sees it named, or "nothing".
std::string KindName(const game::Resource* kind);

}  // namespace app
