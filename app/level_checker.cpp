#include "app/level_checker.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/app/startup.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/assets/template.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/common/global_manager.h"
#include "game/construction/resource_consumer.h"
#include "game/construction/resource_factory.h"
#include "game/inventory/inventory.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/resource_object.h"
#include "game/resources/resources_pool.h"
#include "game/resources/spawnable_resource.h"
#include "game/vacuum/vacuum_upgrade.h"
#include "game/vacuum/vacuum_upgrade_shop.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace app {

namespace {

using nlohmann::json;
using Kind = LevelIssue::Kind;

constexpr const char* kGlobalManagerFile = "templates/GlobalManager.json";

// ---------------------------------------------------------------------------------------------
// The runner's world, headless: physics, navigation, a null renderer, UI, input, silent audio.
class Harness {
public:
    explicit Harness(const engine::ProjectSettings& s)
        : world({s.fixedStep, s.maxStepsPerFrame}),
          scenes(world),
          physics(world, s),
          nav(world),
          render(world, engine::MakeNullRenderBackend()),
          ui(world) {
        render.SetViewport({1280, 720});
        engine::AudioSystem::Install(world, true);
        // Singletons of an earlier world must not stand in for this world's.
        game::GlobalManager::Instance.Reset();
    }
    ~Harness() {
        engine::AudioSystem::Uninstall();
        game::GlobalManager::Instance.Reset();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            input.BeginFrame(dt);
            world.Frame(dt);
        }
    }

    engine::World world;
    engine::SceneManager scenes;
    engine::PhysicsSystem physics;
    engine::NavSystem nav;
    engine::RenderSystem render;
    engine::UISystem ui;
    engine::InputSystem input;
};

// Error and warning lines captured so far, as issues of `scene`; the capture is cleared.
void TakeLines(engine::LogCapture& capture, const std::string& scene, const std::string& phase,
               std::vector<LevelIssue>& issues) {
    for (const auto& line : capture.Lines()) {
        if (line.level == engine::LogLevel::Information) continue;
        issues.push_back({Kind::Log, scene, phase,
                          std::string(engine::LogLevelName(line.level)) + ": " + line.text});
    }
    capture.Clear();
}

// ---------------------------------------------------------------------------------------------
// File references the loader cannot see: sprites, fonts, sounds and models are named by plain
// paths and only opened when drawn or played, so one on a hidden panel would fail in silence.

bool EndsWithAny(const std::string& s, std::initializer_list<const char*> suffixes) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* suffix : suffixes)
        if (lower.ends_with(suffix)) return true;
    return false;
}

bool IsBuiltInMesh(const std::string& name) {
    static const std::set<std::string> kBuiltIn = {"box", "cube", "sphere", "cylinder",
                                                    "capsule", "cone", "plane"};
    return kBuiltIn.count(name) > 0;
}

class FileReferenceScan {
public:
    FileReferenceScan(std::string scene, std::vector<LevelIssue>& issues)
        : scene(std::move(scene)), issues(issues) {}

    // Scans the file and every template and data file it names, each once.
    void ScanFile(const std::string& relative) {
        if (!visited.insert(relative).second) return;
        engine::AssetDatabase& db = engine::AssetDatabase::Instance();
        if (!db.Exists(relative)) return;  // the loader reports missing data files
        std::optional<json> doc;
        {
            engine::LogCapture quiet;  // a broken file is the loader's to report
            doc = db.ReadJson(relative);
        }
        if (doc) Walk(*doc, relative, "", "");
    }

private:
    void Walk(const json& j, const std::string& file, const std::string& where,
              const std::string& key) {
        if (j.is_object()) {
            for (const auto& [k, v] : j.items()) Walk(v, file, where + "/" + k, k);
        } else if (j.is_array()) {
            for (size_t i = 0; i < j.size(); ++i)
                Walk(j[i], file, where + "/" + std::to_string(i), key);
        } else if (j.is_string()) {
            Check(j.get<std::string>(), file, where, key);
        }
    }

    void Check(const std::string& value, const std::string& file, const std::string& where,
               const std::string& key) {
        if (value.empty() || value[0] == '#' || key == "text" || key == "name" || key == "type")
            return;
        engine::AssetDatabase& db = engine::AssetDatabase::Instance();
        if (value[0] == '@') {
            // Missing ones are the loader's lines; existing ones may name further files.
            const std::string path = value.substr(1);
            if (path.ends_with(".json") && db.Exists(path)) ScanFile(path);
            return;
        }
        if (key == "template" || key == "pooledObject" || key == "vacuumModelTemplate") {
            const std::string path = value.find('/') == std::string::npos && !value.ends_with(".json")
                                         ? "templates/" + value + ".json"
                                         : value;
            ScanFile(path);  // a missing template is the loader's line
            return;
        }
        if (key == "mesh") {
            if (IsBuiltInMesh(value)) return;
            if (!EndsWithAny(value, {".gltf", ".glb"})) {
                Report(file, where, "names the mesh \"" + value +
                                        "\", which is neither a built-in shape nor a model file");
                return;
            }
        } else if (!EndsWithAny(value, {".png", ".jpg", ".jpeg", ".ttf", ".otf", ".wav", ".ogg",
                                        ".gltf", ".glb"})) {
            return;
        }
        if (!db.Exists(value))
            Report(file, where, "names \"" + value + "\", which is not in the assets folder");
    }

    void Report(const std::string& file, const std::string& where, const std::string& what) {
        issues.push_back({Kind::Reference, scene, file, where + " " + what});
    }

    std::string scene;
    std::vector<LevelIssue>& issues;
    std::set<std::string> visited;
};

// ---------------------------------------------------------------------------------------------
// What a level offers and asks for, copied out of its live world so it outlives it. Kinds are
// keyed by their asset path (the asset is the kind).

struct KindNeed {
    std::string kind;
    int amount = 0;
};

struct Source {
    std::string kind;
    std::string object;
    int level = 0;  // vacuum level needed
    int stock = 0;
    bool renewable = false;
    bool vacuum = true;
};

struct Need {
    std::string consumer;  // object path
    std::string type;      // component type
    std::vector<KindNeed> kinds;
    bool namesNoKind = false;
};

struct Shop {
    std::string object;
    int maxLevel = 1;
};

struct SpawnableOutput {  // one object of a spawnable pool, as its template makes it
    std::string kind;
    int level = 0;
    int stock = 0;
    bool vacuum = true;
};

struct Spawner {
    std::string object;
    std::string spawnable;  // asset path of the spawnable description
    std::string kind;
};

struct Factory {
    std::string object;
    KindNeed input;
    std::string output;
    std::string spawnable;
    bool autoAdd = false;
    int spawnAmount = 0;
};

struct LevelModel {
    std::vector<Source> sources;
    std::vector<Need> needs;
    std::vector<Shop> shops;
    std::vector<Spawner> spawners;
    std::vector<Factory> factories;
    std::map<std::string, SpawnableOutput> spawnables;  // by spawnable asset path
    std::vector<std::vector<KindNeed>> upgrades;        // cost of each upgrade, cheapest first
    bool hasInventory = false;
    std::set<std::string> inventoryKinds;
    std::map<std::string, int> startingStock;
    std::map<std::string, std::string> names;  // kind path -> id for the report

    std::string Name(const std::string& kind) const {
        auto it = names.find(kind);
        return it != names.end() && !it->second.empty() ? it->second : kind;
    }
};

std::string KindOf(LevelModel& model, const game::Resource* r) {
    if (!r) return {};
    model.names[r->path] = r->Id();
    return r->path;
}

std::vector<KindNeed> Needs(LevelModel& model, const std::vector<game::ResourceElement>& list,
                            bool& namesNoKind) {
    std::vector<KindNeed> out;
    for (const auto& e : list) {
        if (!e.GetResource()) {
            namesNoKind = true;
            continue;
        }
        out.push_back({KindOf(model, e.GetResource()), e.GetAmount()});
    }
    return out;
}

void Collect(engine::World& world, LevelModel& model) {
    if (const auto* manager = game::VacuumUpgradesManager::Instance.Get())
        for (const game::VacuumUpgrade* u : manager->upgrades) {
            bool ignored = false;
            model.upgrades.push_back(u ? Needs(model, u->GetRequiredResources(), ignored)
                                       : std::vector<KindNeed>{});
        }

    std::vector<game::Inventory*> inventories;
    world.FindAllOfType(inventories, true);
    for (const game::Inventory* inv : inventories) {
        model.hasInventory = true;
        for (const auto& e : inv->resources) {
            if (!e.GetResource()) continue;
            const std::string kind = KindOf(model, e.GetResource());
            model.inventoryKinds.insert(kind);
            model.startingStock[kind] += std::max(e.GetAmount(), 0);
        }
    }

    std::vector<game::ResourceObject*> objects;
    world.FindAllOfType(objects, true);
    for (const game::ResourceObject* o : objects) {
        Source s;
        s.kind = KindOf(model, o->GetResource());
        if (s.kind.empty()) continue;
        s.object = o->sceneObject.Path();
        s.level = o->requiredHarvesterLevel;
        s.stock = std::max(o->GetTotalAmount(), 0);
        s.vacuum = o->vacuumGather;
        // A spawnable object never restocks by itself; its spawners are the renewable part.
        s.renewable = o->autoRecharge && !dynamic_cast<const game::SpawnableResource*>(o);
        if (s.stock > 0) model.sources.push_back(s);
    }

    std::vector<game::ResourceConsumer*> consumers;
    world.FindAllOfType(consumers, true);
    for (game::ResourceConsumer* c : consumers) {
        if (auto* shop = dynamic_cast<game::VacuumUpgradeShop*>(c)) {
            // A shop's price is the next upgrade's cost, not its own list.
            model.shops.push_back({shop->sceneObject.Path(), shop->maxUpgradeLevel});
            continue;
        }
        Need n;
        n.consumer = c->sceneObject.Path();
        n.type = std::string(c->TypeName());
        n.kinds = Needs(model, c->requiredResources, n.namesNoKind);
        model.needs.push_back(std::move(n));
    }
    std::vector<game::RequirementsQuest*> quests;
    world.FindAllOfType(quests, true);
    for (game::RequirementsQuest* q : quests) {
        Need n;
        n.consumer = q->sceneObject.Path();
        n.type = std::string(q->TypeName());
        n.kinds = Needs(model, q->requiredResources, n.namesNoKind);
        model.needs.push_back(std::move(n));
    }

    std::vector<game::ResourceFactory*> factories;
    world.FindAllOfType(factories, true);
    for (game::ResourceFactory* f : factories) {
        Factory x;
        x.object = f->sceneObject.Path();
        x.input = {KindOf(model, f->requiredResource.GetResource()), f->requiredResource.GetAmount()};
        x.spawnable = f->resourceToSpawn ? f->resourceToSpawn->path : std::string();
        x.output = KindOf(model, f->resourceToSpawn ? f->resourceToSpawn->GetResource() : nullptr);
        x.autoAdd = f->autoAddToInventory;
        x.spawnAmount = f->spawnAmount;
        model.factories.push_back(x);
        Need n;
        n.consumer = x.object;
        n.type = std::string(f->TypeName());
        n.namesNoKind = x.input.kind.empty();
        if (!n.namesNoKind) n.kinds.push_back(x.input);
        model.needs.push_back(std::move(n));
    }

    std::vector<game::ResourceSpawner*> spawners;
    world.FindAllOfType(spawners, true);
    for (game::ResourceSpawner* s : spawners) {
        if (!s->resourceToSpawn) continue;
        model.spawners.push_back({s->sceneObject.Path(), s->resourceToSpawn->path,
                                  KindOf(model, s->resourceToSpawn->GetResource())});
    }
}

// Copies one object of every pool the level keeps, so that the pooled templates load here (the
// game copies them only when first needed), and notes what the spawnable ones hand out.
void ExercisePools(Harness& h, LevelModel& model, engine::LogCapture& capture,
                   const std::string& scene, std::vector<LevelIssue>& issues) {
    std::vector<game::ResourcesPool*> registries;
    h.world.FindAllOfType(registries, true);
    auto exercise = [&](game::Pool& pool, const std::function<void(engine::SceneObject&)>& look) {
        if (!pool.pooledObject) return;
        const std::string name = pool.pooledObject->path;
        engine::SceneObject* obj = pool.GetOne();
        if (obj && look) look(*obj);
        h.Frames(1, 1.0f / 60.0f);
        if (obj && !obj->IsDestroyed()) pool.Release(obj);
        TakeLines(capture, scene, "pooled template " + name, issues);
    };
    for (game::ResourcesPool* registry : registries) {
        for (auto& p : registry->resourcesPools) exercise(p.GetResourcePool(), nullptr);
        for (auto& p : registry->spawnableResourcesPools) {
            const game::SpawnableScriptableResource* key = p.GetResourceScriptable();
            exercise(p.GetResourcePool(), [&](engine::SceneObject& obj) {
                const auto* r = obj.GetComponent<game::ResourceObject>();
                if (!key || !r || !r->GetResource()) return;
                model.spawnables[key->path] = {KindOf(model, r->GetResource()),
                                               r->requiredHarvesterLevel,
                                               std::max(r->GetTotalAmount(), 0), r->vacuumGather};
            });
        }
        exercise(*registry->GetResourceUIEPool(), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Whether the level's needs can be met.

constexpr int kNever = INT_MAX;

struct Availability {
    std::map<std::string, int> renewableAt;  // lowest vacuum level that gathers it for ever
    std::map<std::string, int> stock;        // what does not restock, at the level asked for

    bool Renewable(const std::string& kind) const { return renewableAt.count(kind) > 0; }
    int Stock(const std::string& kind) const {
        auto it = stock.find(kind);
        return it == stock.end() ? 0 : it->second;
    }
    bool Covers(const KindNeed& n) const { return Renewable(n.kind) || Stock(n.kind) >= n.amount; }
};

Availability AvailableAt(const LevelModel& m, int level) {
    Availability a;
    auto renew = [&](const std::string& kind, int at) {
        auto [it, added] = a.renewableAt.emplace(kind, at);
        if (!added) it->second = std::min(it->second, at);
    };
    for (const auto& [kind, amount] : m.startingStock)
        if (amount > 0) a.stock[kind] += amount;
    for (const Source& s : m.sources) {
        if (!s.vacuum || s.level > level) continue;
        if (s.renewable) renew(s.kind, std::max(s.level, 1));
        else a.stock[s.kind] += s.stock;
    }
    for (const Spawner& s : m.spawners) {
        auto it = m.spawnables.find(s.spawnable);
        if (it == m.spawnables.end() || !it->second.vacuum || it->second.level > level) continue;
        renew(it->second.kind, std::max(it->second.level, 1));
    }
    // A factory's output is as lasting as its input; outputs may feed further factories.
    std::set<size_t> done;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < m.factories.size(); ++i) {
            const Factory& f = m.factories[i];
            if (done.count(i) || f.input.kind.empty() || f.input.amount <= 0 || f.output.empty())
                continue;
            int outLevel = 1, perUnit = 1;
            if (!f.autoAdd) {
                auto it = m.spawnables.find(f.spawnable);
                if (it == m.spawnables.end() || !it->second.vacuum || it->second.level > level)
                    continue;
                outLevel = std::max(it->second.level, 1);
                perUnit = it->second.stock;
            }
            if (a.Renewable(f.input.kind)) {
                renew(f.output, std::max(a.renewableAt[f.input.kind], outLevel));
            } else if (a.Stock(f.input.kind) >= f.input.amount) {
                const long long units = static_cast<long long>(a.Stock(f.input.kind) / f.input.amount) *
                                        std::max(f.spawnAmount, 0) * perUnit;
                a.stock[f.output] += static_cast<int>(std::min<long long>(units, INT_MAX / 2));
            } else {
                continue;
            }
            done.insert(i);
            changed = true;
        }
    }
    return a;
}

class RequirementCheck {
public:
    RequirementCheck(const LevelModel& model, std::string scene, std::vector<LevelIssue>& issues)
        : m(model), scene(std::move(scene)), issues(issues) {}

    void Run() {
        upgradeCount = static_cast<int>(m.upgrades.size());
        for (const Shop& s : m.shops) shopMax = std::max(shopMax, std::min(s.maxLevel, upgradeCount));
        // Climb the upgrades the level's shops sell while each price can be gathered below it.
        reach = 1;
        while (reach + 1 <= shopMax) {
            const Availability a = AvailableAt(m, reach);
            const auto& cost = m.upgrades[static_cast<size_t>(reach)];
            if (!std::all_of(cost.begin(), cost.end(), [&](const KindNeed& n) { return a.Covers(n); }))
                break;
            ++reach;
        }
        final = AvailableAt(m, reach);

        for (const Need& n : m.needs) CheckNeed(n);
        for (const Shop& s : m.shops) CheckShop(s);
        CheckTotals();
    }

    int Reach() const { return reach; }

private:
    void Report(const std::string& object, const std::string& detail) {
        issues.push_back({Kind::Requirement, scene, object, detail});
    }

    void CheckNeed(const Need& n) {
        if (n.namesNoKind)
            Report(n.consumer, n.type + " has a requirement that names no resource kind");
        for (const KindNeed& k : n.kinds) {
            if (k.amount <= 0) continue;
            if (m.hasInventory && !m.inventoryKinds.count(k.kind)) {
                Report(n.consumer, n.type + " needs " + std::to_string(k.amount) + " " + m.Name(k.kind) +
                                       ": the level's inventory keeps no " + m.Name(k.kind) +
                                       ", so none can be gathered or delivered");
                continue;
            }
            if (final.Renewable(k.kind)) continue;
            if (final.Stock(k.kind) > 0) {
                totals[k.kind].push_back({n.consumer, n.type, k.amount});
                continue;
            }
            Report(n.consumer, n.type + " needs " + std::to_string(k.amount) + " " + m.Name(k.kind) +
                                   ": " + WhyUnobtainable(k.kind));
        }
    }

    void CheckShop(const Shop& s) {
        const int top = std::min(s.maxLevel, upgradeCount);
        for (int level = 2; level <= top; ++level) {
            const auto& cost = m.upgrades[static_cast<size_t>(level - 1)];
            if (level <= reach) {
                const Availability below = AvailableAt(m, level - 1);
                for (const KindNeed& k : cost)
                    if (!below.Renewable(k.kind) && k.amount > 0)
                        totals[k.kind].push_back({s.object, "VacuumUpgradeShop", k.amount});
                continue;
            }
            const Availability below = AvailableAt(m, level - 1);
            for (const KindNeed& k : cost) {
                if (below.Covers(k)) continue;
                Report(s.object, "VacuumUpgradeShop cannot sell vacuum level " + std::to_string(level) +
                                     ": it costs " + std::to_string(k.amount) + " " + m.Name(k.kind) +
                                     ", which " + (level - 1 > reach ? "needs vacuum level " +
                                                                           std::to_string(level - 1) +
                                                                           " first"
                                                                     : "cannot be had at vacuum level " +
                                                                           std::to_string(level - 1) +
                                                                           ": " + WhyUnobtainableBelow(k, below)));
            }
            return;  // the levels above cannot be reached either
        }
    }

    // Kinds that never restock: what every consumer asks for must fit in the level's stock.
    void CheckTotals() {
        for (const auto& [kind, users] : totals) {
            long long required = 0;
            for (const auto& u : users) required += u.amount;
            const int stock = final.Stock(kind);
            if (required <= stock) continue;
            for (const auto& u : users)
                Report(u.consumer, u.type + " needs " + std::to_string(u.amount) + " " + m.Name(kind) +
                                       ": " + m.Name(kind) + " does not restock in this level, and its " +
                                       std::to_string(stock) + " in all fall short of the " +
                                       std::to_string(required) + " its consumers need together");
        }
    }

    std::string WhyUnobtainableBelow(const KindNeed& k, const Availability& a) const {
        if (a.Stock(k.kind) > 0)
            return "only " + std::to_string(a.Stock(k.kind)) + " that does not restock can be had";
        return WhyUnobtainable(k.kind);
    }

    std::string WhyUnobtainable(const std::string& kind) const {
        int lowest = kNever;
        bool anyVacuum = false, anyOther = false;
        auto consider = [&](int level, bool vacuum) {
            if (!vacuum) {
                anyOther = true;
                return;
            }
            anyVacuum = true;
            lowest = std::min(lowest, std::max(level, 1));
        };
        for (const Source& s : m.sources)
            if (s.kind == kind) consider(s.level, s.vacuum);
        bool spawnerWithoutPool = false;
        for (const Spawner& s : m.spawners) {
            if (s.kind != kind) continue;
            auto it = m.spawnables.find(s.spawnable);
            if (it == m.spawnables.end()) spawnerWithoutPool = true;
            else consider(it->second.level, it->second.vacuum);
        }
        std::string factoryNote;
        for (const Factory& f : m.factories) {
            if (f.output != kind) continue;
            factoryNote = "the factory " + f.object + " makes it from " + m.Name(f.input.kind) +
                          ", which cannot be had";
        }
        if (anyVacuum && lowest > reach) {
            std::string why = "every source of it needs vacuum level " + std::to_string(lowest) +
                              ", but the level reaches only level " + std::to_string(reach);
            if (lowest > upgradeCount)
                why += " (there are only " + std::to_string(upgradeCount) + " vacuum upgrades)";
            else if (m.shops.empty())
                why += " (the level has no VacuumUpgradeShop)";
            else if (shopMax < lowest)
                why += " (its shops sell up to level " + std::to_string(shopMax) + ")";
            else
                why += " (the upgrade to level " + std::to_string(reach + 1) +
                       " costs resources that cannot be had below it)";
            return why;
        }
        if (!factoryNote.empty()) return factoryNote;
        if (spawnerWithoutPool) return "its spawners name a spawnable the level keeps no pool for";
        if (anyOther) return "its only sources are not gathered by the vacuum";
        return "the level has no source of it (no vacuum-gathered object, spawner or factory output)";
    }

    struct Use {
        std::string consumer;
        std::string type;
        int amount;
    };

    const LevelModel& m;
    std::string scene;
    std::vector<LevelIssue>& issues;
    int upgradeCount = 0;
    int shopMax = 1;
    int reach = 1;
    Availability final;
    std::map<std::string, std::vector<Use>> totals;
};

// Brings back what the checks change: the store, the project settings, the headless flag.
class StateGuard {
public:
    StateGuard()
        : settings(engine::ProjectSettings::Current()),
          headless(engine::Application::IsHeadless()),
          store(engine::Store::Release()) {
        engine::Store::Install(engine::SettingsStore::InMemory());
        engine::Application::SetHeadless(true);
    }
    ~StateGuard() {
        engine::AssetDatabase::Instance().Clear();
        engine::ProjectSettings::Current() = settings;
        settings.Apply();
        engine::Application::SetHeadless(headless);
        if (store) engine::Store::Install(std::move(store));
        else engine::Store::Release();
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    engine::ProjectSettings settings;
    bool headless;
    std::unique_ptr<engine::SettingsStore> store;
};

void CheckGlobalManager(const LevelCheckOptions& options, engine::LogCapture& capture,
                        LevelCheckResult& result) {
    const std::string scene = kGlobalManagerFile;
    result.checked.push_back(scene);
    engine::AssetDatabase::Instance().Clear();
    {
        Harness h(engine::ProjectSettings::Current());
        engine::RunBeforeSceneLoad();
        TakeLines(capture, scene, "start-up", result.issues);
        h.Frames(options.frames, options.frameTime);
        TakeLines(capture, scene, "running", result.issues);
        // The vacuum models are copied onto the player one at a time as the vacuum improves.
        if (const auto* manager = game::VacuumUpgradesManager::Instance.Get()) {
            std::vector<const engine::Template*> models;
            for (const game::VacuumUpgrade* u : manager->upgrades)
                if (u && u->GetVacuumModelTemplate()) models.push_back(u->GetVacuumModelTemplate());
            for (const engine::Template* t : models) {
                engine::SceneObject* copy = engine::Instantiate(t);
                h.Frames(1, options.frameTime);
                if (copy && !copy->IsDestroyed()) h.world.Destroy(copy);
                h.Frames(1, options.frameTime);
                TakeLines(capture, scene, "vacuum model " + t->path, result.issues);
            }
        }
    }
    TakeLines(capture, scene, "teardown", result.issues);
    FileReferenceScan(scene, result.issues).ScanFile(scene);
}

void CheckScene(int index, const std::string& file, const LevelCheckOptions& options,
                engine::LogCapture& capture, LevelCheckResult& result) {
    result.checked.push_back(file);
    engine::AssetDatabase::Instance().Clear();
    LevelModel model;
    {
        Harness h(engine::ProjectSettings::Current());
        engine::RunBeforeSceneLoad();
        capture.Clear();  // the GlobalManager's own lines were reported on their own
        h.scenes.LoadScene(index);
        TakeLines(capture, file, "load", result.issues);
        h.Frames(options.frames, options.frameTime);
        if (h.scenes.ActiveBuildIndex() != index)
            result.issues.push_back({Kind::Log, file, "running",
                                     "the scene left for build index " +
                                         std::to_string(h.scenes.ActiveBuildIndex()) +
                                         " within " + std::to_string(options.frames) + " frames"});
        TakeLines(capture, file, "running", result.issues);
        Collect(h.world, model);
        ExercisePools(h, model, capture, file, result.issues);
    }
    TakeLines(capture, file, "teardown", result.issues);
    FileReferenceScan(file, result.issues).ScanFile(file);
    RequirementCheck check(model, file, result.issues);
    check.Run();
    size_t shown = 0;
    for (const Need& n : model.needs) shown += n.kinds.empty() ? 0 : 1;
    result.summaries[file] = std::to_string(shown + model.shops.size()) + " consumers, " +
                             std::to_string(model.sources.size() + model.spawners.size() +
                                            model.factories.size()) +
                             " sources, vacuum reaches level " + std::to_string(check.Reach());
}

}  // namespace

const char* LevelIssueKindName(LevelIssue::Kind kind) {
    switch (kind) {
        case Kind::Log: return "log";
        case Kind::Reference: return "reference";
        case Kind::Requirement: return "requirement";
    }
    return "?";
}

LevelCheckResult RunLevelChecks(const LevelCheckOptions& options) {
    LevelCheckResult result;
    StateGuard guard;
    engine::LogCapture capture;
    engine::AssetDatabase::Instance().Clear();
    engine::ProjectSettings::Load();
    TakeLines(capture, "project.json", "load", result.issues);
    const std::vector<std::string> scenes = engine::ProjectSettings::Current().scenes;
    if (scenes.empty())
        result.issues.push_back({Kind::Log, "project.json", "", "the project lists no scenes"});
    CheckGlobalManager(options, capture, result);
    for (size_t i = 0; i < scenes.size(); ++i)
        CheckScene(static_cast<int>(i), scenes[i], options, capture, result);
    return result;
}

void WriteLevelReport(const LevelCheckResult& result, std::ostream& out) {
    out << "Level check of " << engine::AssetDatabase::Instance().Root().string() << "\n";
    for (const std::string& scene : result.checked) {
        int count = 0;
        for (const LevelIssue& issue : result.issues)
            if (issue.scene == scene) ++count;
        out << (count ? "FAIL " : "ok   ") << scene;
        if (auto it = result.summaries.find(scene); it != result.summaries.end())
            out << " [" << it->second << "]";
        if (count) out << " (" << count << (count == 1 ? " problem)" : " problems)");
        out << "\n";
        for (const LevelIssue& issue : result.issues) {
            if (issue.scene != scene) continue;
            out << "  [" << LevelIssueKindName(issue.kind) << "] ";
            if (!issue.object.empty()) out << issue.object << ": ";
            out << issue.detail << "\n";
        }
    }
    // Problems outside the scenes (the project file itself).
    for (const LevelIssue& issue : result.issues) {
        if (std::find(result.checked.begin(), result.checked.end(), issue.scene) != result.checked.end())
            continue;
        out << "FAIL " << issue.scene << "\n  [" << LevelIssueKindName(issue.kind) << "] "
            << (issue.object.empty() ? "" : issue.object + ": ") << issue.detail << "\n";
    }
    const size_t n = result.issues.size();
    if (n == 0) out << "All levels pass.\n";
    else out << n << (n == 1 ? " problem" : " problems") << " found.\n";
}

int CheckLevels(std::ostream& report) {
    const LevelCheckResult result = RunLevelChecks();
    WriteLevelReport(result, report);
    return result.Passed() ? 0 : 1;
}

}  // namespace app
