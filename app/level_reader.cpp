/*
 * Turns the live world into a LevelSnapshot. A component listing, kept from one read to the next,
 * walks the scenes and sorts components into one list per type; Read brings it up to date, clears
 * the snapshot and runs a fixed table of readers that turn those lists and a few singletons into
 * rows. The readers share only the snapshot and the listing, and some build on rows written before
 * them, so their order matters. The lists hold raw pointers, so the update must come before the
 * readers look at anything.
 */
#include "app/level_reader.h"

#include <algorithm>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/autoplay_cannons.h"
#include "app/autoplay_devices.h"
#include "app/autoplay_economy.h"
#include "app/autoplay_scenery.h"
#include "app/level_rules.h"
#include "app/level_travel.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/bonus/daily_bonus_area.h"
#include "game/cinematics/cutscene.h"
#include "game/common/custom_trigger.h"
#include "game/construction/area.h"
#include "game/construction/resource_consumer.h"
#include "game/construction/resource_consumers_manager.h"
#include "game/construction/resource_factory.h"
#include "game/construction/stairs_unlocker.h"
#include "game/devices/platforms.h"
#include "game/devices/puzzles.h"
#include "game/devices/rotation_resource_spawner.h"
#include "game/inventory/inventory.h"
#include "game/map/game_map.h"
#include "game/minigames/cannon_base.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/mounts/dino_horn_breaker.h"
#include "game/mounts/dino_mount.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/event_quest.h"
#include "game/quests/exchange_quest_npc.h"
#include "game/quests/quests_manager.h"
#include "game/quests/requirements_quest.h"
#include "game/quests/snow_shooting_quest.h"
#include "game/resources/resource.h"
#include "game/resources/resource_harvester.h"
#include "game/resources/resource_object.h"
#include "game/resources/resources_pool.h"
#include "game/resources/spawnable_resource.h"
#include "game/rewards/gold_coins_chest.h"
#include "game/travel/fast_travel_air_balloon.h"
#include "game/travel/fast_travel_station.h"
#include "game/vacuum/vacuum_upgrade.h"
#include "game/vacuum/vacuum_upgrade_shop.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace app {

// Every component of the types the readers ask for, inactive ones included (pools and locked
// areas wait inactive); rows check activity where they are read. Listing is one walk of the
// world for all types at once, and each component type is tested against the lists once.
class ComponentListing {
public:
    // The first request for a type makes its list and walks the world for it; later ones return
    // the same vector. The reference outlives further calls to Of, but its contents change with
    // the next Update.
    template <class T>
    const std::vector<T*>& Of() {
        for (const auto& list : lists)
            if (list->type == &typeid(T)) return static_cast<Typed<T>&>(*list).live;
        auto list = std::make_unique<Typed<T>>();
        list->type = &typeid(T);
        auto& live = list->live;
        lists.push_back(std::move(list));
        masks.clear();  // the new list's bit is not in them
        // Only the new list is filled, so vectors already handed out to a reader stay as they are.
        // Before the first Update there is no world and the list stays empty until one comes.
        if (world) Walk(*world, lists.size() - 1);
        return live;
    }

    // An object found by name, inactive ones included (a level end waits hidden until the last
    // area opens it), looked up again only when the lists are made again.
    engine::SceneObject* Named(std::string_view name) {
        // A miss is remembered too: the name stays listed with an empty handle and gives null
        // until some walk finds the object.
        for (auto& [n, ref] : names)
            if (n == name) return ref.Get();
        names.emplace_back(std::string(name), engine::Ref<engine::SceneObject>());
        // Starting past the last list fills no component list, so this walk only looks up names.
        if (world) Walk(*world, lists.size());
        return names.back().second.Get();
    }

    GateMemo gates;  // the gate verdicts of earlier looks (app/autoplay_devices.cpp)

    // Walks the world again at once when asked to, for another world or when the clock has gone
    // back, as in a restarted game. Otherwise a walk needs both a changed hierarchy and more than
    // five seconds since the last one: listed at 10, a change seen at 12 only prunes. Worlds are
    // told apart by address alone, so fresh is how a caller announces a new one that may sit at
    // the old address.
    void Update(engine::World& w, double now, bool fresh) {
        constexpr double kRelistAfter = 5.0;  // game seconds
        if (fresh || world != &w || (now - listedAt > kRelistAfter && version != w.HierarchyVersion()) ||
            now < listedAt) {
            if (world != &w) names.clear();
            // A timed relist keeps the gate verdicts, since world and clock run on; in the other
            // cases they may belong to another state of the level.
            if (fresh || world != &w || now < listedAt) gates = {};
            world = &w;
            listedAt = now;
            version = w.HierarchyVersion();
            Walk(w, 0);
        } else if (version != w.HierarchyVersion()) {
            version = w.HierarchyVersion();
            // Drops components that are gone, so that no reader follows a dead pointer, without
            // the cost of a walk. Pruning adds nothing new.
            for (auto& list : lists) list->Prune();
        }
    }

private:
    // Hides the component type, so that one walk can fill lists of different types. Take expects a
    // component that Matches has accepted.
    struct List {
        virtual ~List() = default;
        virtual bool Matches(engine::Component& c) const = 0;
        virtual void Take(engine::Component& c) = 0;
        virtual void Clear() = 0;
        virtual void Keep() = 0;
        virtual void Prune() = 0;
        const std::type_info* type = nullptr;
    };
    // Keeps each component twice: live has the plain pointers that readers loop over, refs the
    // handles that read empty once the component is gone. Keep copies live into refs after a walk,
    // and Prune rebuilds live from refs in the same order.
    template <class T>
    struct Typed : List {
        std::vector<engine::Ref<T>> refs;
        std::vector<T*> live;
        bool Matches(engine::Component& c) const override { return dynamic_cast<T*>(&c) != nullptr; }
        // The cast would give null for a component of another type, and readers don't test for
        // null; the mask from MaskOf is what prevents it.
        void Take(engine::Component& c) override { live.push_back(dynamic_cast<T*>(&c)); }
        void Clear() override { live.clear(); }
        void Keep() override { refs.assign(live.begin(), live.end()); }
        void Prune() override {
            live.clear();
            for (const auto& r : refs)
                if (T* t = r.Get()) live.push_back(t);
        }
    };

    // Which lists a component belongs in, one bit per list, by its registered type.
    uint64_t MaskOf(engine::Component& c) {
        // A component without a type name gets no key, so it is tested against the lists each time
        // instead of sharing a remembered mask.
        const std::string_view type = c.TypeName();
        const void* key = type.empty() ? nullptr : static_cast<const void*>(&c.Type());
        if (key)
            for (const auto& [k, mask] : masks)
                if (k == key) return mask;
        // A component can belong to several lists, its own type's and a base type's: one in lists
        // 1 and 3 has the mask 2 + 8 = 10. There are 64 bits, so the number of types asked for
        // must stay within that.
        uint64_t mask = 0;
        for (size_t i = 0; i < lists.size() && i < 64; ++i)
            if (lists[i]->Matches(c)) mask |= uint64_t(1) << i;
        if (key) masks.emplace_back(key, mask);
        return mask;
    }

    // Fills the lists from `first` on, and looks up the names, in one walk.
    void Walk(engine::World& w, size_t first) {
        for (size_t i = first; i < lists.size(); ++i) lists[i]->Clear();
        // Names are looked up afresh in each walk, whichever lists it fills, because the object
        // first found may have been replaced by another of the same name.
        for (auto& [n, ref] : names) ref.Reset();
        for (const auto& scene : w.Scenes())
            for (const auto& root : scene->Roots())
                root->VisitSubtree([&](engine::SceneObject& o) {
                    if (o.IsDestroyed()) return;
                    // The first object in visiting order wins when several share a name. Inactive
                    // ones count, so callers check activity themselves.
                    for (auto& [n, ref] : names)
                        if (!ref.Get() && o.name == n) ref = &o;
                    if (first >= lists.size()) return;
                    for (const auto& c : o.Components()) {
                        if (c->IsDestroyed()) continue;
                        // Shifting drops the lists that are not being filled; without it they
                        // would get their components a second time. With mask 10 and first 2 the
                        // rest is 2, so i = 1 is the only hit and the component goes to list 3.
                        const uint64_t mask = MaskOf(*c) >> first;
                        for (size_t i = 0; (mask >> i) != 0; ++i)
                            if ((mask >> i) & 1) lists[first + i]->Take(*c);
                    }
                });
        // Handles are taken only now that the lists are complete; a later Prune rebuilds from them
        // and would lose whatever they lack.
        for (size_t i = first; i < lists.size(); ++i) lists[i]->Keep();
    }

    // Held by pointer so that a list's vector stays put when this one grows: readers pass the
    // results of several Of calls together, and each of those calls may add a list.
    std::vector<std::unique_ptr<List>> lists;
    // Masks remembered by component type. A bit is a list's position, so lists are only appended,
    // never removed or reordered.
    std::vector<std::pair<const void*, uint64_t>> masks;
    std::vector<std::pair<std::string, engine::Ref<engine::SceneObject>>> names;
    engine::World* world = nullptr;
    uint64_t version = 0;
    double listedAt = -100;
};

namespace {

using engine::vec3;

struct ReadContext {
    ComponentListing& listing;
    const ReadOptions& options;
};

// The middle of a trigger's volume, or its object's position.
vec3 VolumeCentre(const engine::SceneObject& object) {
    // The collider's centre is in the object's own space, so it is scaled, turned and moved with
    // it: a centre of (0, 1, 0) on an unturned object at (5, 0, 0) with scale 2 gives (5, 2, 0).
    if (auto* c = object.GetComponent<engine::Collider>())
        return vec3(object.transform.LocalToWorld() * glm::vec4(c->center, 1.0f));
    return object.transform.Position();
}

// With no trigger wired the fallback's own position stands in, so a row still has a place, though
// TriggerOpen then reports it closed.
vec3 VolumeCentre(const game::CustomTrigger* t, const engine::SceneObject& fallback) {
    return t ? VolumeCentre(t->sceneObject) : fallback.transform.Position();
}

bool TriggerOpen(const game::CustomTrigger* t) {
    return t && t->IsActiveAndEnabled() && t->sceneObject.ActiveInHierarchy();
}

// The handle needs a non-const component, hence the cast; nothing is changed through it here.
// Without the paths option the path stays empty, which spares building it on frequent reads.
template <class Row>
void Name(Row& row, const engine::Component& c, const ReadContext& ctx) {
    row.ref = const_cast<engine::Component*>(&c);
    row.name.assign(c.sceneObject.name);
    if (ctx.options.paths) row.path = c.sceneObject.Path();
}

// ---------------------------------------------------------------------------------------------
// The readers, one per mechanic, in the order they run: later ones may use what earlier ones
// read (shops price themselves from the upgrades, guesses fill in for unseen spawnables).

void ReadVacuum(ReadContext&, LevelSnapshot& s) {
    const game::VacuumUpgradesManager* manager = game::VacuumUpgradesManager::Instance.Get();
    if (manager)
        for (const game::VacuumUpgrade* u : manager->upgrades) {
            // The row is added before the null test, so an empty slot still takes its place.
            // Skipping it would shift later prices to the wrong level, since the index stands for
            // the level.
            Upgrade& cost = s.upgrades.Add();
            if (!u) continue;
            for (const auto& e : u->GetRequiredResources())
                cost.needs.push_back({e.GetResource(), e.GetAmount(), 0});
        }
    // The harvester's level goes before the manager's. With neither in the level, the 1 set by
    // Clear stays.
    if (const auto* h = game::ResourceHarvester::Instance.Get()) s.vacuumLevel = h->GetCurUpgradeLevel();
    else if (manager) s.vacuumLevel = manager->GetCurUpgradeLevel();
}

void ReadInventory(ReadContext& ctx, LevelSnapshot& s) {
    for (const game::Inventory* inv : ctx.listing.Of<game::Inventory>()) {
        s.hasInventory = true;
        // Kinds at amount 0 are kept, since being listed is what Keeps reports; negative amounts
        // are raised to 0 so that they cannot eat into another row's sum in HeldOf.
        for (const auto& e : inv->resources)
            if (e.GetResource()) s.inventory.Add() = {e.GetResource(), std::max(e.GetAmount(), 0)};
    }
}

void ReadPlayer(ReadContext&, LevelSnapshot& s) {
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (!player) return;
    s.hasPlayer = true;
    s.player = player->transform.Position();
    const game::ResourceHarvester* h = game::ResourceHarvester::Instance.Get();
    if (h && h->harvesterTrigger.Get()) {
        vec3 d = VolumeCentre(h->harvesterTrigger->sceneObject) - s.player;
        // Height is dropped because the offset is used on the ground: a player at (2, 0, 3) with
        // the reach centred on (2, 1, 5) gives (0, 0, 2). Without a harvester trigger it stays
        // zero.
        d.y = 0;
        s.nozzle = d;
    }
}

void ReadObjects(ReadContext& ctx, LevelSnapshot& s) {
    for (const game::ResourceObject* o : ctx.listing.Of<game::ResourceObject>()) {
        // An object with no kind or no stock can never give anything, so it gets no row. One that
        // is merely empty for now has a positive total and does.
        if (!o->GetResource() || o->GetTotalAmount() <= 0) continue;
        Source& r = s.sources.Add();
        Name(r, *o, ctx);
        r.how = SourceKind::Object;
        r.kind = o->GetResource();
        r.level = o->requiredHarvesterLevel;
        r.stock = o->GetTotalAmount();
        r.amount = o->GetCurAmount();
        r.vacuum = o->GatheredUsingVacuum();
        r.restocks = Restocks(o->autoRecharge, dynamic_cast<const game::SpawnableResource*>(o));
        r.active = o->IsActiveAndEnabled();
        r.depleted = o->IsDepleted();
        r.refilling = o->IsRefilling();
        const engine::Collider* volume = o->resourceCollider.Get();
        // Having no collider doesn't stop an object from being ripe, but having one that is
        // switched off does. The vacuum level is left out, so whoever uses the row must compare
        // it.
        r.ripe = r.active && !r.depleted && r.amount > 0 && (!volume || volume->IsActiveAndEnabled());
        // Inactive objects keep the point at the origin, so check active before going to it.
        if (r.active) r.point = volume ? VolumeCentre(volume->sceneObject) : o->transform.Position();
    }
}

void ReadPads(ReadContext& ctx, LevelSnapshot& s) {
    for (const game::ResourceSpawner* p : ctx.listing.Of<game::ResourceSpawner>()) {
        if (!p->resourceToSpawn) continue;
        Source& r = s.sources.Add();
        Name(r, *p, ctx);
        r.how = SourceKind::Pad;
        r.kind = p->resourceToSpawn->GetResource();
        r.spawnable = p->resourceToSpawn;
        const auto* pad = p->sceneObject.GetComponentInChildren<game::CustomTrigger>();
        // A pad holds no stock that could run out, so being open and having something to take are
        // the same here.
        r.active = r.ripe = p->IsActiveAndEnabled() && TriggerOpen(pad);
        r.restocks = true;  // drops again on every visit
        r.point = VolumeCentre(pad, p->sceneObject);
    }
}

// The two overloads let AddNeeds take both a designer's list of resource elements and a shop price
// that is already in needs.
Need NeedOf(const game::ResourceElement& e) { return {e.GetResource(), e.GetAmount(), 0}; }
Need NeedOf(const Need& n) { return n; }

// The requirements in order, each with what has been delivered against it.
template <class List>
void AddNeeds(const List& required, const std::vector<game::ResourceElement>& current, DeliveryPoint& p) {
    // Requirements and deliveries are paired by position, not by kind, so entries without a kind
    // must stay in. A shorter delivery list counts as nothing delivered: required 10 and 5 with
    // current {4} gives 4 of 10 and 0 of 5.
    for (size_t i = 0; i < required.size(); ++i) {
        Need n = NeedOf(required[i]);
        n.delivered = i < current.size() ? current[i].GetAmount() : 0;
        p.needs.push_back(n);
    }
}

void ReadConsumers(ReadContext& ctx, LevelSnapshot& s) {
    const game::ResourceConsumersManager* manager = game::ResourceConsumersManager::Instance.Get();
    for (const game::ResourceConsumer* c : ctx.listing.Of<game::ResourceConsumer>()) {
        DeliveryPoint& p = s.points.Add();
        Name(p, *c, ctx);
        p.type = c->TypeName();
        // Without a manager there is no list to be missing from, so each consumer counts as
        // listed.
        p.listed = !manager || std::any_of(manager->ResourceConsumers.begin(), manager->ResourceConsumers.end(),
                                           [&](const auto& r) { return r.Get() == c; });
        const game::CustomTrigger* volume = c->consumptionTrigger.Get();
        p.volume = VolumeCentre(volume, c->sceneObject);
        p.complete = c->IsFullyConsumed();
        p.open = !p.complete && c->IsActiveAndEnabled() && TriggerOpen(volume);
        if (const auto* shop = dynamic_cast<const game::VacuumUpgradeShop*>(c)) {
            p.kind = PointKind::Shop;
            p.maxLevel = shop->maxUpgradeLevel;
            // Both this test and the price below work from the snapshot, so ReadVacuum must
            // already have filled in the upgrades and the vacuum level.
            p.open = p.open && !ShopSoldOut(s, p.maxLevel);
            AddNeeds(ShopPrice(s), c->GetCurrentResources(), p);
            // A shop's needs are the upgrade price just added; going on would append its own
            // requirement list as well.
            continue;
        }
        AddNeeds(c->requiredResources, c->GetCurrentResources(), p);
        if (const auto* area = dynamic_cast<const game::Area*>(c)) {
            // Locked and undiscovered gives 2, locked and discovered 3, unlocked and discovered 1,
            // so unlocking or discovering changes the number, though it doesn't simply rise.
            p.stage = area->IsLocked() * 2 + area->IsDiscovered();
            const engine::SceneObject* ground = area->groundHolder.Get();
            // Ground that is not yet at full scale is still growing. The flag is shared by all
            // areas and stairs, so it is only ever raised in this loop and one growing piece is
            // enough.
            s.growing = s.growing || (area->IsDiscovered() && ground && ground->transform.LocalScale() != vec3(1));
        } else if (const auto* stairs = dynamic_cast<const game::StairsUnlocker*>(c)) {
            s.growing = s.growing || stairs->IsGrowing();
        }
    }
}

void ReadQuests(ReadContext& ctx, LevelSnapshot& s) {
    const game::QuestsManager* manager = game::QuestsManager::Instance.Get();
    for (const game::RequirementsQuest* q : ctx.listing.Of<game::RequirementsQuest>()) {
        DeliveryPoint& p = s.points.Add();
        Name(p, *q, ctx);
        p.kind = PointKind::Quest;
        p.type = q->TypeName();
        p.listed = !manager || std::any_of(manager->Quests.begin(), manager->Quests.end(),
                                           [&](const auto& r) { return r.Get() == q; });
        const game::CustomTrigger* volume = q->consumptionTrigger.Get();
        p.volume = VolumeCentre(volume, q->sceneObject);
        // A quest whose state has moved past 0 is complete even if its deliveries don't add up,
        // which keeps it from being offered as open again.
        p.complete = q->IsFullyConsumed() || q->GetQuestState() > 0;
        p.open = !p.complete && q->IsActiveAndEnabled() && TriggerOpen(volume);
        AddNeeds(q->requiredResources, q->GetCurrentResources(), p);
    }
}

// A factory is two rows: a source of its output and a delivery point for its batch.
void ReadFactories(ReadContext& ctx, LevelSnapshot& s) {
    for (const game::ResourceFactory* f : ctx.listing.Of<game::ResourceFactory>()) {
        Source& r = s.sources.Add();
        Name(r, *f, ctx);
        r.how = SourceKind::Factory;
        r.spawnable = f->resourceToSpawn;
        // A factory with nothing to spawn still gets both rows, with a null kind, so users of the
        // source must allow for that.
        r.kind = f->resourceToSpawn ? f->resourceToSpawn->GetResource() : nullptr;
        r.input = {f->requiredResource.GetResource(), f->requiredResource.GetAmount(), 0};
        r.perBatch = f->spawnAmount;
        r.queued = f->CurAmountToSpawn();
        r.intoInventory = f->autoAddToInventory;
        const game::CustomTrigger* panel = f->panelTrigger.Get();
        r.active = f->IsActiveAndEnabled() && f->CanTrade() && TriggerOpen(panel);
        r.point = VolumeCentre(panel, f->sceneObject);
        const engine::SceneObject* out = f->resourceSpawnPosition.Get();
        r.output = out ? out->transform.Position() : r.point;

        // This adds to points, not sources, so the reference r above is still good. The point
        // copies its state from the source, which keeps the two rows agreeing on whether the
        // factory is open and where to stand.
        DeliveryPoint& p = s.points.Add();
        p.kind = PointKind::Factory;
        p.ref = r.ref;
        p.name = r.name;
        p.path = r.path;
        p.type = f->TypeName();
        p.needs.push_back(r.input);
        p.open = r.active;
        p.volume = r.point;
    }
}

// Capstans that drop resources and the order puzzles (app/autoplay_devices.cpp).
void ReadDeviceRows(ReadContext& ctx, LevelSnapshot& s) {
    // The gate memo lives in the listing and not in the snapshot, so verdicts carry over to the
    // next read although the rows are cleared.
    ReadDevices({ctx.listing.Of<game::InteractiveRotationResourceSpawner>(), ctx.listing.Of<game::OrderPuzzleManager>(),
                 ctx.listing.Of<game::OrderPuzzlePiece>(), ctx.listing.Of<game::CustomTrigger>(),
                 ctx.listing.Of<game::MovablePlatform>(), ctx.listing.Of<game::Elevator>()},
                ctx.options.paths, s, &ctx.listing.gates);
}

// What the pools hand out, as their objects in the level have it; for a pool that has handed
// out nothing yet, a guess that any vacuum takes it, so that its pads and factories are tried.
void ReadSpawnables(ReadContext& ctx, LevelSnapshot& s) {
    if (!ctx.options.livePools) return;
    for (const game::SpawnableResource* o : ctx.listing.Of<game::SpawnableResource>()) {
        if (!o->GetSpawnableScriptable() || !o->GetResource()) continue;
        // Objects sharing a description overwrite each other, so the last one listed decides the
        // level and stock noted for it.
        s.NoteSpawnable({o->GetSpawnableScriptable(), o->GetResource(), o->requiredHarvesterLevel,
                         std::max(o->GetTotalAmount(), 0), o->GatheredUsingVacuum(), true});
    }
    const auto& registries = ctx.listing.Of<game::ResourcesPool>();
    // Runs over the sources read so far, so the pads, factories and capstans must come earlier in
    // the table, and the real objects above must be noted first or a guess would stand in for a
    // known one.
    for (const Source& r : s.sources) {
        if (!r.spawnable || s.FindSpawnable(r.spawnable)) continue;
        for (game::ResourcesPool* registry : registries)
            for (const auto& pool : registry->spawnableResourcesPools)
                if (pool.GetResourceScriptable() == r.spawnable && pool.resourcePool.pooledObject) {
                    // The guess is level 1, one unit, taken by vacuum, and seen is false so that
                    // it can be told from a sighting.
                    s.NoteSpawnable({r.spawnable, r.spawnable->GetResource(), 1, 1, true, false});
                    break;
                }
    }
}

void ReadLevelEnd(ReadContext& ctx, LevelSnapshot& s) {
    const engine::SceneObject* end = ctx.listing.Named("Level End");
    // The name lookup also finds a hidden level end; until it is active the snapshot reports none.
    if (!end || !end->ActiveInHierarchy()) return;
    s.hasLevelEnd = true;
    s.levelEnd = VolumeCentre(*end);
}

// After the objects: a rideable mount turns the objects only its horn takes into Horn sources.
void ReadMountRows(ReadContext& ctx, LevelSnapshot& s) {
    ReadMounts(ctx.listing.Of<game::DinoMount>(), ctx.listing.Of<game::DinoHornBreaker>(), ctx.options.paths, s);
}

void ReadTravel(ReadContext& ctx, LevelSnapshot& s) {
    ReadTravelLinks(ctx.listing.Of<game::FastTravelStation>(), ctx.listing.Of<game::FastTravelAirBalloon>(),
                    ctx.options.paths, s);
}

void ReadRounds(ReadContext& ctx, LevelSnapshot& s) {
    ReadCannonRounds(ctx.listing.Of<game::CannonTargetsManager>(), ctx.listing.Of<game::CannonBase>(),
                     ctx.listing.Of<game::CustomTrigger>(), ctx.listing.Of<game::SnowShootingQuest>(),
                     ctx.options.paths, s);
}

// Chests, traders, event quests and the hat shop (autoplay_economy.h).
void ReadEconomy(ReadContext& ctx, LevelSnapshot& s) {
    // The qualified name picks the function declared in app itself over this wrapper of the same
    // name, which sits in the unnamed namespace.
    app::ReadEconomy({ctx.listing.Of<game::GoldCoinsChest>(), ctx.listing.Of<game::ExchangeQuestNPC>(),
                      ctx.listing.Of<game::EventQuest>(), ctx.listing.Of<game::CustomTrigger>(),
                      ctx.listing.Of<game::DailyBonusArea>()},
                     s, ctx.options.paths);
}

// The end-of-level map and cutscenes (autoplay_scenery.h).
void ReadScenery(ReadContext& ctx, LevelSnapshot& s) {
    app::ReadScenery(ctx.listing.Of<game::GameMap>(), ctx.listing.Of<game::Cutscene>(), s);
}

using Reader = void (*)(ReadContext&, LevelSnapshot&);
// When adding a reader, place it after those whose rows it needs: shops need the upgrades, guesses
// need the sources, and mounts rework the objects' rows.
constexpr Reader kReaders[] = {
    ReadVacuum, ReadInventory, ReadPlayer, ReadObjects, ReadPads,
    ReadConsumers, ReadQuests, ReadFactories, ReadEconomy, ReadDeviceRows, ReadSpawnables, ReadLevelEnd, ReadRounds,
    ReadMountRows, ReadTravel,
    ReadScenery,
};

}  // namespace

LevelReader::LevelReader() : listing(std::make_unique<ComponentListing>()) {}
// Defined here, where ComponentListing is complete, because the unique_ptr must be able to delete
// it.
LevelReader::~LevelReader() = default;

// The same snapshot can be passed in again and again: its old rows are cleared first and their
// memory reused. Handles and pointers in it date from this read, so later use must allow for
// objects that have gone since.
void LevelReader::Read(engine::World& world, LevelSnapshot& out, const ReadOptions& options, bool fresh) {
    listing->Update(world, engine::Time::Now(), fresh);
    out.Clear();
    ReadContext ctx{*listing, options};
    for (Reader read : kReaders) read(ctx, out);
}

}  // namespace app
