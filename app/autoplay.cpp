#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_system.h"
#include "game/common/custom_trigger.h"
#include "game/construction/area.h"
#include "game/construction/resource_consumer.h"
#include "game/construction/resource_consumers_manager.h"
#include "game/construction/resource_factory.h"
#include "game/construction/stairs_unlocker.h"
#include "game/flow/level_manager.h"
#include "game/inventory/inventory.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/quests_manager.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/resource.h"
#include "game/resources/resource_harvester.h"
#include "game/resources/resource_object.h"
#include "game/resources/spawnable_resource.h"
#include "game/vacuum/vacuum_upgrade_shop.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace app {

namespace {

using engine::vec3;
using game::Resource;

constexpr double kPlanInterval = 0.25;  // game seconds between looks at the level
constexpr double kRepathInterval = 1.0;
constexpr float kCornerReach = 0.35f;

float Flat(vec3 a, vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

std::string Name(const game::Resource* kind) {
    return kind ? kind->Id() : "nothing";
}

// The middle of a trigger's volume, or its object's position.
vec3 VolumeCentre(const engine::SceneObject& object) {
    if (auto* c = object.GetComponent<engine::Collider>())
        return vec3(object.transform.LocalToWorld() * glm::vec4(c->center, 1.0f));
    return object.transform.Position();
}

bool Live(const engine::SceneObject& o) {
    return o.ActiveInHierarchy();
}

bool TriggerOpen(const game::CustomTrigger* t) {
    return t && t->IsActiveAndEnabled() && Live(t->sceneObject);
}

// The level's components the bot reads. Listing them walks every component of the level, so
// the lists are made again only every few seconds when objects came or went (objects are pooled,
// listed while inactive and checked for activity where used); between times they are only cleared
// of destroyed entries.
template <class T>
struct Listed {
    std::vector<engine::Ref<T>> refs;
    std::vector<T*> live;
    void Fill(engine::World& world) {
        live.clear();
        world.FindAllOfType(live, true);
        refs.assign(live.begin(), live.end());
    }
    void Prune() {
        live.clear();
        for (const auto& r : refs)
            if (T* t = r.Get()) live.push_back(t);
    }
};

struct Scan {
    engine::World* world = nullptr;
    uint64_t version = 0;
    double listedAt = -100;
    Listed<game::ResourceConsumer> consumers;
    Listed<game::RequirementsQuest> quests;
    Listed<game::ResourceObject> resources;
    Listed<game::ResourceFactory> factories;
    Listed<game::ResourceSpawner> spawners;
    Listed<game::Area> areas;
    Listed<game::StairsUnlocker> stairs;

    template <class F>
    void Each(F f) {
        f(consumers), f(quests), f(resources), f(factories), f(spawners), f(areas), f(stairs);
    }
};

Scan& Scanned(bool fresh = false) {
    static Scan scan;
    engine::World& world = engine::World::Current();
    const double now = engine::Time::Now();
    if (fresh || scan.world != &world ||
        (now - scan.listedAt > 5.0 && scan.version != world.HierarchyVersion()) ||
        now < scan.listedAt) {
        scan.world = &world;
        scan.listedAt = now;
        scan.version = world.HierarchyVersion();
        scan.Each([&](auto& list) { list.Fill(world); });
    } else if (scan.version != world.HierarchyVersion()) {
        scan.version = world.HierarchyVersion();
        scan.Each([](auto& list) { list.Prune(); });
    }
    return scan;
}

// A delivery point the level offers now: what it still needs, in requirement order.
struct Need {
    const Resource* kind;
    int missing;
};
struct Target {
    engine::Component* comp = nullptr;
    game::CustomTrigger* volume = nullptr;
    bool shop = false;
    bool open = false;
    bool complete = false;
    int delivered = 0;
    std::vector<Need> needs;
};

void ReadNeeds(const std::vector<game::ResourceElement>& required,
               const std::vector<game::ResourceElement>& current, Target& t) {
    for (size_t i = 0; i < required.size(); ++i) {
        const int have = i < current.size() ? current[i].GetAmount() : 0;
        t.delivered += have;
        if (have < required[i].GetAmount())
            t.needs.push_back({required[i].GetResource(), required[i].GetAmount() - have});
    }
}

std::vector<Target> ReadTargets() {
    std::vector<Target> out;
    std::vector<game::ResourceConsumer*> consumers;
    if (auto* m = game::ResourceConsumersManager::Instance.Get()) {
        for (const auto& r : m->ResourceConsumers)
            if (auto* c = r.Get()) consumers.push_back(c);
    } else {
        consumers = Scanned().consumers.live;
    }
    for (game::ResourceConsumer* c : consumers) {
        Target t;
        t.comp = c;
        t.volume = c->consumptionTrigger.Get();
        t.complete = c->IsFullyConsumed();
        auto* shop = dynamic_cast<game::VacuumUpgradeShop*>(c);
        t.shop = shop != nullptr;
        t.open = !t.complete && c->IsActiveAndEnabled() && TriggerOpen(t.volume) &&
                 !(shop && shop->ReachedMaxUpgrade());
        ReadNeeds(c->requiredResources, c->GetCurrentResources(), t);
        out.push_back(std::move(t));
    }
    std::vector<game::RequirementsQuest*> quests;
    if (auto* m = game::QuestsManager::Instance.Get()) {
        for (const auto& r : m->Quests)
            if (auto* q = dynamic_cast<game::RequirementsQuest*>(r.Get())) quests.push_back(q);
    } else {
        quests = Scanned().quests.live;
    }
    for (game::RequirementsQuest* q : quests) {
        Target t;
        t.comp = q;
        t.volume = q->consumptionTrigger.Get();
        t.complete = q->IsFullyConsumed() || q->GetQuestState() > 0;
        t.open = !t.complete && q->IsActiveAndEnabled() && TriggerOpen(t.volume);
        ReadNeeds(q->requiredResources, q->GetCurrentResources(), t);
        out.push_back(std::move(t));
    }
    return out;
}

int Held(const Resource* kind) {
    const game::Inventory* inv = game::Inventory::Instance.Get();
    return inv && kind ? inv->GetResourceAmount(kind) : 0;
}

int VacuumLevel() {
    if (auto* h = game::ResourceHarvester::Instance.Get()) return h->GetCurUpgradeLevel();
    if (auto* m = game::VacuumUpgradesManager::Instance.Get()) return m->GetCurUpgradeLevel();
    return 1;
}

vec3 ObjectPoint(const game::ResourceObject& r) {
    if (auto* c = r.resourceCollider.Get()) return VolumeCentre(c->sceneObject);
    return r.transform.Position();
}

// Harvestable now: in the level, not empty, weak enough for the vacuum.
bool Ripe(const game::ResourceObject& r, int level) {
    return r.IsActiveAndEnabled() && r.GatheredUsingVacuum() && !r.IsDepleted() &&
           r.GetCurAmount() > 0 && r.requiredHarvesterLevel <= level &&
           (!r.resourceCollider.Get() || r.resourceCollider->IsActiveAndEnabled());
}

// Will be harvestable with this vacuum, now or once it has restocked.
bool Restocks(const game::ResourceObject& r, int level) {
    return r.IsActiveAndEnabled() && r.GatheredUsingVacuum() && r.requiredHarvesterLevel <= level &&
           (!r.IsDepleted() || r.IsRefilling());
}

std::string TargetName(const engine::Component* c) {
    return c ? "'" + c->sceneObject.name + "'" : "'?'";
}

std::string NeedText(const std::vector<Need>& needs) {
    std::string s;
    for (const Need& n : needs) {
        if (!s.empty()) s += ", ";
        s += std::to_string(n.missing) + " " + Name(n.kind);
    }
    return s.empty() ? "nothing" : s;
}

}  // namespace

Autoplay::Autoplay(double stuckSeconds, bool stopAtLevelEnd)
    : stuckLimit(stuckSeconds), stopAtLevelEnd(stopAtLevelEnd) {}

Autoplay::~Autoplay() {
    if (auto* lm = dynamic_cast<game::LevelManager*>(levelManager.Get()); lm && levelEndListener)
        lm->OnLevelEnd.RemoveListener(levelEndListener);
}

void Autoplay::Say(const std::string& text) const {
    std::printf("autoplay: %.1f s: %s\n", engine::Time::Now(), text.c_str());
    std::fflush(stdout);
}

void Autoplay::OnLevelEnd() {
    levelEnded = stopAtLevelEnd;
}

void Autoplay::OnSceneChanged(int index) {
    scene = index;
    sceneStart = lastProgress = engine::Time::Now();
    goal = Goal{};
    phase.clear();
    phaseKey.clear();
    unfed.clear();
    path.Clear();
    settleBakeAt = -1;
    blocked.clear();
    completeState.clear();
    fingerprint.clear();
    ownSurface.Reset();
    lastBake = -100;
    bakedGeometry.Clear();
    Scanned(true);
    nextPlan = engine::Time::Now() + 0.1;  // let the level's starts run first
    steer.Release();
    const std::string name = engine::World::Current().ActiveScene().name;
    Say("scene " + std::to_string(index) + " (" + name + ")");
}

bool Autoplay::Blocked(const engine::Component* c) const {
    const double now = engine::Time::Now();
    for (const Blocking& b : blocked)
        if (b.what.Get() == c && b.until > now) return true;
    return false;
}

void Autoplay::Block(const engine::Component* c, double seconds) {
    blocked.push_back({engine::Ref<engine::Component>(const_cast<engine::Component*>(c)),
                       engine::Time::Now() + seconds});
}

vec3 Autoplay::NozzleOffset() const {
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    const game::ResourceHarvester* h = game::ResourceHarvester::Instance.Get();
    if (!player || !h || !h->harvesterTrigger.Get()) return vec3(0);
    vec3 d = VolumeCentre(h->harvesterTrigger->sceneObject) - player->transform.Position();
    d.y = 0;
    return d;
}

void Autoplay::EnsureNavMesh() {
    // Once the level's starts have run (areas hide their grounds then), the surface is baked
    // from what stands; a level's own early bake may have seen more.
    if ((engine::NavMesh::IsBuilt() && lastBake > sceneStart) || lastBake > engine::Time::Now() - 2)
        return;
    std::vector<engine::NavMeshSurface*> surfaces;
    engine::World::Current().FindAllOfType(surfaces);
    if (surfaces.empty() && !ownSurface.Get()) {
        // The level brings no walkable surface: bake one from what the player can stand on.
        engine::SceneObject& o = engine::World::Current().CreateObject("Autoplay Walkable Surface");
        auto* s = o.AddComponent<engine::NavMeshSurface>();
        if (auto* player = game::RigidPlayerController::Instance.Get())
            s->layerMask = player->groundLayers;
        s->agentRadius = 0.4f;
        s->agentHeight = 1.6f;
        s->agentMaxClimb = 0.45f;
        ownSurface = s;
    }
    Rebake();
}

void Autoplay::Rebake() {
    lastBake = engine::Time::Now();
    // Baking is the dear part: skip it when the walkable geometry is what was baked last.
    engine::NavSystem* nav = engine::NavSystem::Instance();
    engine::NavMeshSurface* surface = nav ? nav->ActiveSurface() : nullptr;
    if (!surface) return;
    engine::NavGatherOptions options;
    options.layers = surface->layerMask.bits;
    options.root = surface->collectChildrenOnly ? &surface->sceneObject : nullptr;
    engine::NavGeometry geometry;
    engine::GatherNavGeometry(engine::World::Current(), options, geometry);
    if (engine::NavMesh::IsBuilt() && geometry.vertices == bakedGeometry.vertices &&
        geometry.triangles == bakedGeometry.triangles &&
        geometry.walkable == bakedGeometry.walkable)
        return;
    bakedGeometry = std::move(geometry);
    surface->Bake();
    path.Clear();
    pathTime = -100;
}

bool Autoplay::Reachable(vec3 point, float tolerance) {
    const game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (!player) return false;
    if (!engine::NavMesh::IsBuilt()) return true;  // nothing to ask: walk straight
    engine::NavMeshPath p;
    if (!engine::NavMesh::CalculatePath(player->transform.Position(), point, p)) return false;
    return p.status == engine::NavPathStatus::Complete ||
           (!p.corners.empty() && Flat(p.corners.back(), point) <= tolerance);
}

bool Autoplay::Growing() const {
    for (const game::Area* a : Scanned().areas.live)
        if (a->IsDiscovered() && a->groundHolder.Get() &&
            a->groundHolder->transform.LocalScale() != vec3(1))
            return true;
    for (const game::StairsUnlocker* s : Scanned().stairs.live)
        if (s->IsGrowing()) return true;
    return false;
}

bool Autoplay::CheckProgress() {
    std::vector<int64_t> now;
    if (const game::Inventory* inv = game::Inventory::Instance.Get())
        for (const auto& e : inv->resources) now.push_back(e.GetAmount());
    for (const Target& t : ReadTargets()) {
        now.push_back(t.delivered);
        now.push_back(t.complete * 2 + t.open);
    }
    for (const game::Area* a : Scanned().areas.live)
        now.push_back(a->IsLocked() * 2 + a->IsDiscovered());
    for (const game::ResourceFactory* f : Scanned().factories.live)
        now.push_back(f->CurAmountToSpawn());
    now.push_back(VacuumLevel());
    if (now == fingerprint) return false;
    fingerprint = std::move(now);
    lastProgress = engine::Time::Now();
    return true;
}

void Autoplay::SetGoal(Goal g) {
    const bool same = g.act == goal.act && g.what.Get() == goal.what.Get();
    if (!same) {
        path.Clear();
        pathTime = -100;
        arrived = false;
        goalStart = engine::Time::Now();
        tapState = 0;
        tapsTried = 0;
    }
    goal = std::move(g);
    // One line per change of what the bot is doing; counts alone changing are not news.
    const std::string key =
        std::to_string(static_cast<int>(goal.act)) + "/" +
        std::to_string(reinterpret_cast<uintptr_t>(goal.target.Get())) + "/" +
        (goal.kind ? goal.kind->Id() : "") + "/" +
        (goal.act == Act::Harvest ? ""
                                  : std::to_string(reinterpret_cast<uintptr_t>(goal.what.Get())));
    if (key != phaseKey) {
        phaseKey = key;
        Say(goal.text);
    }
    phase = goal.text;
}

void Autoplay::Plan() {
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    if (!player) return;
    const vec3 here = player->transform.Position();
    const int level = VacuumLevel();
    engine::World& world = engine::World::Current();

    if (vacuumLevel >= 0 && level != vacuumLevel) Say("vacuum level " + std::to_string(level));
    vacuumLevel = level;

    std::vector<Target> targets = ReadTargets();
    // Lines for what completed or opened since the last look; the level changes shape then, so
    // the walkable surface is baked again while the new ground grows.
    if (completeState.size() != targets.size()) {
        completeState.assign(targets.size(), 0);
        for (size_t i = 0; i < targets.size(); ++i)
            completeState[i] = targets[i].complete * 2 + targets[i].open;
    }
    int done = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const int state = targets[i].complete * 2 + targets[i].open;
        done += targets[i].complete;
        if (state == completeState[i]) continue;
        if (targets[i].complete && !(completeState[i] & 2)) {
            Say(TargetName(targets[i].comp) + " complete");
            if (settleBakeAt < 0) settleBakeAt = engine::Time::Now() + 6;
        } else if (targets[i].open && !(completeState[i] & 1)) {
            Say(TargetName(targets[i].comp) + " open: needs " + NeedText(targets[i].needs));
        }
        completeState[i] = state;
    }

    const Scan& scan = Scanned();
    const std::vector<game::ResourceObject*>& resources = scan.resources.live;
    const std::vector<game::ResourceFactory*>& factories = scan.factories.live;
    const std::vector<game::ResourceSpawner*>& spawners = scan.spawners.live;

    auto harvestable = [&](const Resource* kind) {
        for (const game::ResourceObject* r : resources)
            if (r->GetResource() == kind && Restocks(*r, level) && !Blocked(r)) return true;
        return false;
    };
    auto spawnerOf = [&](const Resource* kind) -> game::ResourceSpawner* {
        for (game::ResourceSpawner* s : spawners)
            if (s->IsActiveAndEnabled() && s->resourceToSpawn &&
                s->resourceToSpawn->GetResource() == kind &&
                TriggerOpen(s->sceneObject.GetComponentInChildren<game::CustomTrigger>()) &&
                !Blocked(s))
                return s;
        return nullptr;
    };
    auto factoryOf = [&](const Resource* kind) -> game::ResourceFactory* {
        for (game::ResourceFactory* f : factories)
            if (f->IsActiveAndEnabled() && f->CanTrade() && f->resourceToSpawn &&
                f->resourceToSpawn->GetResource() == kind && TriggerOpen(f->panelTrigger.Get()) &&
                (harvestable(f->requiredResource.GetResource()) ||
                 spawnerOf(f->requiredResource.GetResource())) &&
                !Blocked(f))
                return f;
        return nullptr;
    };
    auto obtainable = [&](const Need& n) {
        return Held(n.kind) >= n.missing || harvestable(n.kind) || factoryOf(n.kind) ||
               spawnerOf(n.kind);
    };
    auto feasible = [&](const Target& t) {
        if (Blocked(t.comp)) return false;
        for (const Need& n : t.needs)
            if (!obtainable(n)) return false;
        return true;
    };
    // A need that only a stronger vacuum could gather: what makes buying the next one a must.
    auto tooStrong = [&](const Target& t) {
        for (const Need& n : t.needs) {
            if (obtainable(n)) continue;
            for (const game::ResourceObject* r : resources)
                if (r->GetResource() == n.kind && r->IsActiveAndEnabled() &&
                    r->requiredHarvesterLevel > level)
                    return true;
        }
        return false;
    };

    // Which delivery point to work for: the one already chosen while it can still be fed, else
    // the nearest feedable one; a shop only when some need is too strong for this vacuum.
    const Target* chosen = nullptr;
    for (const Target& t : targets)
        if (t.open && t.comp == goal.target.Get() && feasible(t)) chosen = &t;
    if (!chosen) {
        float best = std::numeric_limits<float>::max();
        for (const Target& t : targets) {
            if (!t.open || t.shop || !feasible(t)) continue;
            const float d = Flat(here, VolumeCentre(t.volume->sceneObject));
            if (d < best) best = d, chosen = &t;
        }
    }
    if (!chosen) {
        bool must = false;
        for (const Target& t : targets) must = must || (t.open && !t.shop && tooStrong(t));
        float best = std::numeric_limits<float>::max();
        for (const Target& t : targets) {
            if (!must || !t.open || !t.shop || !feasible(t)) continue;
            const float d = Flat(here, VolumeCentre(t.volume->sceneObject));
            if (d < best) best = d, chosen = &t;
        }
    }

    // What cannot be fed, for the reason given when the bot gives up.
    unfed.clear();
    for (const Target& t : targets) {
        if (!t.open) continue;
        for (const Need& n : t.needs) {
            if (obtainable(n)) continue;
            unfed += (unfed.empty() ? "" : "; ") + TargetName(t.comp) + " needs " +
                     std::to_string(n.missing) + " " + Name(n.kind) +
                     (tooStrong(t) ? ", too strong for vacuum level " + std::to_string(level)
                                   : ", which the level does not offer now");
        }
    }

    Goal g;
    if (!chosen && settleBakeAt >= 0) {
        // Something just completed: its ground is still growing and may open the way on.
        g.act = Act::Wait;
        g.go = false;
        g.text = "waiting for the level to open up";
        SetGoal(std::move(g));
        return;
    }
    if (!chosen) {
        engine::SceneObject* end = world.FindObject("Level End");
        if (end && Live(*end)) {
            g.act = Act::LevelEnd;
            g.point = VolumeCentre(*end);
            g.arrive = 0.3f;
            int open = 0;
            for (const Target& t : targets) open += t.open;
            g.text = "heading for the level end (" + std::to_string(done) + " of " +
                     std::to_string(targets.size()) + " delivery points complete, " +
                     std::to_string(open) + " open)";
        } else {
            g.act = Act::Wait;
            g.go = false;
            g.text = "nothing to do: no delivery point can be fed and no level end";
        }
        SetGoal(std::move(g));
        return;
    }

    g.target = chosen->comp;
    const std::string forWhom = TargetName(chosen->comp);
    // Deliver once every need is covered, or once the rest cannot be gathered right now.
    bool covered = true, holdingUseful = false;
    const Need* gather = nullptr;
    for (const Need& n : chosen->needs) {
        const int held = Held(n.kind);
        holdingUseful = holdingUseful || held > 0;
        if (held >= n.missing) continue;
        covered = false;
        bool ripeNow = false;
        for (const game::ResourceObject* r : resources)
            ripeNow = ripeNow || (r->GetResource() == n.kind && Ripe(*r, level) && !Blocked(r));
        if (!gather && (ripeNow || factoryOf(n.kind) || spawnerOf(n.kind))) gather = &n;
    }
    if (covered || (!gather && holdingUseful)) {
        g.act = Act::Deliver;
        g.what = chosen->comp;
        g.point = VolumeCentre(chosen->volume->sceneObject);
        g.arrive = 0.35f;
        g.text = std::string(chosen->shop ? "buying the next vacuum at " : "delivering to ") +
                 forWhom + " (needs " + NeedText(chosen->needs) + ")";
        SetGoal(std::move(g));
        return;
    }
    if (!gather) {
        // Everything needed is restocking: wait by the nearest source.
        g.act = Act::Wait;
        g.target = chosen->comp;
        g.text = "waiting for resources to restock for " + forWhom;
        g.go = false;
        float best = std::numeric_limits<float>::max();
        for (const game::ResourceObject* r : resources) {
            bool wanted = false;
            for (const Need& n : chosen->needs) wanted = wanted || n.kind == r->GetResource();
            if (!wanted || !Restocks(*r, level)) continue;
            const float d = Flat(here, ObjectPoint(*r));
            if (d < best) {
                best = d;
                g.point = ObjectPoint(*r) - NozzleOffset();
                g.what = const_cast<game::ResourceObject*>(r);
                g.go = true;
            }
        }
        SetGoal(std::move(g));
        return;
    }

    const Resource* kind = gather->kind;
    const int needed = gather->missing - Held(kind);
    // The nearest ripe object of the kind.
    game::ResourceObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (game::ResourceObject* r : resources) {
        if (r->GetResource() != kind || !Ripe(*r, level) || Blocked(r)) continue;
        float d = Flat(here, ObjectPoint(*r));
        if (r == goal.what.Get()) d -= 1.5f;  // keep at it rather than dither between equals
        if (d < best) best = d, nearest = r;
    }
    if (nearest) {
        g.act = Act::Harvest;
        g.what = nearest;
        g.kind = kind;
        g.point = ObjectPoint(*nearest) - NozzleOffset();
        g.arrive = 0.3f;
        g.text = "gathering " + Name(kind) + " for " + forWhom + " (" + std::to_string(needed) +
                 " more)";
        SetGoal(std::move(g));
        return;
    }
    if (game::ResourceFactory* f = factoryOf(kind)) {
        const Resource* input = f->requiredResource.GetResource();
        const int batch = f->requiredResource.GetAmount();
        const int queued = f->CurAmountToSpawn();
        const int perBatch = f->spawnAmount > 0 ? f->spawnAmount : 1;
        if (queued * perBatch >= needed || (queued > 0 && Held(input) < batch)) {
            // Paid for: wait for the output by the factory's output point.
            g.act = Act::Wait;
            g.what = f;
            g.point = f->resourceSpawnPosition.Get()
                          ? f->resourceSpawnPosition->transform.Position() - NozzleOffset()
                          : VolumeCentre(f->panelTrigger->sceneObject);
            g.text = "waiting for " + TargetName(f) + " to make " + Name(kind) + " for " + forWhom;
        } else if (Held(input) >= batch) {
            g.act = Act::Pay;
            g.what = f;
            g.kind = input;
            g.point = VolumeCentre(f->panelTrigger->sceneObject);
            g.arrive = 0.35f;
            g.text = "paying " + TargetName(f) + " " + std::to_string(batch) + " " + Name(input) +
                     " for " + Name(kind) + " for " + forWhom;
        } else {
            game::ResourceObject* src = nullptr;
            float b = std::numeric_limits<float>::max();
            for (game::ResourceObject* r : resources) {
                if (r->GetResource() != input || !Ripe(*r, level) || Blocked(r)) continue;
                float d = Flat(here, ObjectPoint(*r));
                if (r == goal.what.Get()) d -= 1.5f;
                if (d < b) b = d, src = r;
            }
            if (src) {
                g.act = Act::Harvest;
                g.what = src;
                g.kind = input;
                g.point = ObjectPoint(*src) - NozzleOffset();
                g.arrive = 0.3f;
                g.text =
                    "gathering " + Name(input) + " to pay " + TargetName(f) + " for " + Name(kind);
            } else if (game::ResourceSpawner* s = spawnerOf(input)) {
                g.act = Act::Step;
                g.what = s;
                g.point = VolumeCentre(
                    s->sceneObject.GetComponentInChildren<game::CustomTrigger>()->sceneObject);
                g.text = "stepping on " + TargetName(s) + " for " + Name(input);
            } else {
                g.act = Act::Wait;
                g.go = false;
                g.text = "waiting for " + Name(input) + " to restock to pay " + TargetName(f);
            }
        }
        SetGoal(std::move(g));
        return;
    }
    if (game::ResourceSpawner* s = spawnerOf(kind)) {
        g.act = Act::Step;
        g.what = s;
        g.target = chosen->comp;
        g.point =
            VolumeCentre(s->sceneObject.GetComponentInChildren<game::CustomTrigger>()->sceneObject);
        g.text = "stepping on " + TargetName(s) + " for " + Name(kind) + " for " + forWhom;
        SetGoal(std::move(g));
    }
}

void Autoplay::Walk() {
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    const double now = engine::Time::Now();
    const vec3 here = player->transform.Position();

    // Pushed against something for a while: sidestep, then look for a new way.
    if (now < unstickUntil) {
        steer.Toward(unstickDir);
        return;
    }
    if (Flat(here, lastPlace) > 0.5f) {
        lastPlace = here;
        lastPlaceTime = now;
    } else if (now - lastPlaceTime > 2.5 && !arrived) {
        lastPlace = here;
        lastPlaceTime = now;
        const vec3 to = goal.point - here;
        unstickDir = glm::length(vec3(to.x, 0, to.z)) > 1e-3f ? glm::normalize(vec3(-to.z, 0, to.x))
                                                              : vec3(1, 0, 0);
        if ((static_cast<int>(now) & 1) != 0) unstickDir = -unstickDir;
        unstickUntil = now + 0.6;
        if (now - lastBake > 5) Rebake();
        path.Clear();
        pathTime = -100;
        return;
    }

    const float dist = Flat(here, goal.point);
    if (dist <= goal.arrive) {
        if (!arrived) arrivedAt = now;
        arrived = true;
        steer.Release();
        return;
    }
    // Drifted off the spot (pushed, or the spot moved): walk again.
    if (arrived && dist > goal.arrive + 0.6f) arrived = false;
    if (arrived) {
        steer.Release();
        return;
    }

    if (engine::NavMesh::IsBuilt() && (now - pathTime > kRepathInterval ||
                                       Flat(pathGoal, goal.point) > 0.3f || path.corners.empty())) {
        pathTime = now;
        pathGoal = goal.point;
        corner = 1;
        if (!engine::NavMesh::CalculatePath(here, goal.point, path)) path.Clear();
    }
    // Follow the corners; past the last one (or with no path) head straight for the spot.
    while (corner < path.corners.size() && Flat(here, path.corners[corner]) < kCornerReach)
        ++corner;
    vec3 aim = goal.point;
    if (corner < path.corners.size()) aim = path.corners[corner];
    steer.Toward(aim - here);
}

void Autoplay::TapFactory() {
    auto* f = dynamic_cast<game::ResourceFactory*>(goal.what.Get());
    engine::UISystem* ui = engine::UISystem::Current();
    if (!f || !goal.kind) return;
    if (tapState == 1) {
        keys.PointerUp();
        tapState = 2;
        return;
    }
    if (tapState == 2) {
        tapState = 0;
        if (Held(goal.kind) < heldBeforeTap) {
            Say("paid " + TargetName(f) + " " + std::to_string(heldBeforeTap - Held(goal.kind)) +
                " " + Name(goal.kind));
            tapsTried = 0;
        }
        return;
    }
    // The price panel's button, pressed as a finger would.
    std::vector<engine::UIButton*> buttons;
    f->sceneObject.GetComponentsInChildren(buttons);
    for (engine::UIButton* b : buttons) {
        if (!b->IsActiveAndEnabled() || !b->IsInteractable()) continue;
        auto* rect = b->sceneObject.GetComponent<engine::RectTransform>();
        if (!rect) continue;
        const engine::vec2 at = rect->ScreenRect().Center();
        if (!ui || !rect->ContainsScreenPoint(at)) continue;
        heldBeforeTap = Held(goal.kind);
        keys.PointerDown(at);
        tapState = 1;
        ++tapsTried;
        return;
    }
}

void Autoplay::Perform() {
    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    const double now = engine::Time::Now();
    if (goal.act == Act::None || !goal.go) {
        steer.Release();
        return;
    }
    if (goal.act == Act::Step && arrived && now - arrivedAt > 0.3) {
        // On the pad: step off so the next visit counts again, and let the plan pick up the drop.
        Block(goal.what.Get(), 4);
        goal.act = Act::None;
        nextPlan = now;
        return;
    }
    if (goal.act == Act::Harvest && arrived) {
        auto* r = dynamic_cast<game::ResourceObject*>(goal.what.Get());
        if (!r || r->IsDepleted()) {
            nextPlan = now;
            return;
        }
        // Standing by it without it coming into range or giving anything: try another one.
        const game::ResourceHarvester* h = game::ResourceHarvester::Instance.Get();
        if (now - arrivedAt > 4 && h && !h->IsInRange(r)) {
            Block(r, 20);
            nextPlan = now;
        } else if (now - arrivedAt > 15) {
            Block(r, 20);
            nextPlan = now;
        }
    }
    if (goal.act == Act::Harvest && !arrived && now - goalStart > 25) {
        // Could not get there.
        Block(goal.what.Get(), 30);
        nextPlan = now;
    }
    if (goal.act == Act::Deliver && !arrived && now - goalStart > 40) {
        Block(goal.what.Get(), 20);
        nextPlan = now;
    }
    if (goal.act == Act::Pay && arrived) {
        steer.Release();
        TapFactory();
        if (tapsTried > 6 && tapState == 0) {
            // The button cannot be reached on screen: pay the way the button does.
            auto* f = dynamic_cast<game::ResourceFactory*>(goal.what.Get());
            if (f) {
                const int before = Held(goal.kind);
                f->ProvideResource();
                Say("paid " + TargetName(f) + " " + std::to_string(before - Held(goal.kind)) + " " +
                    Name(goal.kind) + " (its button was not on screen)");
            }
            tapsTried = 0;
            nextPlan = now;
        }
        return;
    }
    if (goal.act == Act::Deliver && arrived && now - arrivedAt > 2) {
        // Everything is handed over but the run has ended before completing it: a new visit
        // finishes it, so step out and back in.
        auto* c = dynamic_cast<game::ResourceConsumer*>(goal.what.Get());
        auto* q = dynamic_cast<game::RequirementsQuest*>(goal.what.Get());
        if ((c && !c->IsConsuming()) || (q && !q->IsConsuming())) {
            const vec3 away = player->transform.Position() - goal.point;
            unstickDir = glm::length(vec3(away.x, 0, away.z)) > 0.05f
                             ? glm::normalize(vec3(away.x, 0, away.z))
                             : vec3(0, 0, -1);
            unstickUntil = now + 0.8;
            arrived = false;
            lastPlaceTime = now;
        }
    }
    Walk();
}

void Autoplay::Update() {
    if (done || Failed()) return;
    auto* scenes = engine::SceneManager::Instance();
    if (!scenes) return;
    const double now = engine::Time::Now();
    if (levelEnded) {
        done = true;
        completedScene = scene;
        steer.Release();
        return;
    }
    if (!scenes->IsLoading() && scenes->ActiveBuildIndex() != scene)
        OnSceneChanged(scenes->ActiveBuildIndex());

    // Listen for the end of the first themed level once the level manager is up.
    auto* lm = game::LevelManager::Instance.Get();
    if (lm && levelManager.Get() != lm) {
        levelManager = lm;
        levelEndListener = lm->OnLevelEnd.AddListener([this] {
            auto* m = game::LevelManager::Instance.Get();
            if (m && scene >= m->firstLevelIndex && scene <= m->lastLevelIndex) OnLevelEnd();
        });
    }

    game::RigidPlayerController* player = game::RigidPlayerController::Instance.Get();
    const bool playing = player && !scenes->IsLoading() && !(lm && lm->IsLoading());
    if (playing && now >= nextPlan) {
        nextPlan = now + kPlanInterval;
        CheckProgress();
        EnsureNavMesh();
        // A completion grows new ground: bake once it has finished growing.
        if (settleBakeAt >= 0 && (!Growing() || now >= settleBakeAt)) {
            settleBakeAt = -1;
            Rebake();
        }
        Plan();
    }
    if (now - lastProgress > stuckLimit) {
        const std::string name = engine::World::Current().ActiveScene().name;
        failure = "no progress for " + std::to_string(static_cast<int>(stuckLimit)) +
                  " s in scene " + std::to_string(scene) + " (" + name + ") while " +
                  (phase.empty() ? std::string("waiting for the scene to move on") : phase) +
                  (unfed.empty() ? "" : "; " + unfed);
        steer.Release();
        return;
    }
    if (!playing || !player->IsControlled()) {
        steer.Release();
        return;
    }
    Perform();
}

}  // namespace app
