/*
 * Runs a scene-based world: it keeps the scenes and their object trees and drives component
 * lifecycle, hook lists, coroutine routines and delayed calls. Frame advances the clocks, takes
 * fixed physics steps, starts new components, then updates, resumes waiting routines, makes
 * delayed calls, runs late updates and the systems, and empties the destroy queue. Handlers may
 * add, disable or destroy things while a pass runs, so lists here are tombstoned, swapped out or
 * walked to a fixed length, and Refs are looked up again before use.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime_type.h"
#include "engine/core/time.h"

namespace engine {

namespace {
constexpr uint32_t kNoSlot = 0xffffffffu;
}

void Time::Reset(float fixedStep) {
    time = unscaledTime = fixedTime = 0;
    deltaTime = unscaledDeltaTime = 0;
    fixedDeltaTime = fixedStep;
    timeScale = 1;
    frameCount = 0;
    inPhysicsStep = false;
}

// Worlds nest: the one that was current is remembered and put back by the destructor, so worlds
// must be destroyed in the reverse order of their creation.
World::World(WorldOptions opts) : options(opts) {
    previous = current;
    current = this;
    Time::Reset(options.fixedStep);
    // Created first, so it sits at the front of scenes: FindObject searches it before the others
    // and the destructor empties it last.
    kept = &CreateScene("KeptAcrossLoads");
    kept->keptAcrossLoads = true;
    active = &CreateScene("Untitled");
    routineSlots.reserve(256);
    frameWaiters.reserve(256);
    secondsWaiters.reserve(256);
    stepWaiters.reserve(64);
    untilWaiters.reserve(64);
    invokes.reserve(64);
}

World::~World() {
    tearingDown = true;
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
        Scene& scene = **it;
        while (!scene.roots.empty()) Teardown(*scene.roots.back());
    }
    for (size_t i = 0; i < routineSlots.size(); ++i)
        if (routineSlots[i].inUse) FreeSlot(static_cast<uint32_t>(i));
    current = previous;
}

World& World::Instance() {
    if (!current) {
        Log::Error("No world is running.");
        std::abort();
    }
    return *current;
}

void World::SetFixedStep(float step) {
    if (!(step > 0.0f)) {
        Log::Warning("A physics step of " + std::to_string(step) + " s is not usable; keeping " +
                     std::to_string(options.fixedStep) + " s.");
        return;
    }
    options.fixedStep = step;
    Time::fixedDeltaTime = step;
}

// ---------------------------------------------------------------------------------------------
// Scenes and objects

Scene& World::CreateScene(std::string name, int buildIndex) {
    auto scene = std::make_unique<Scene>();
    scene->name = std::move(name);
    scene->buildIndex = buildIndex;
    scenes.push_back(std::move(scene));
    return *scenes.back();
}

void World::UnloadScene(Scene& scene) {
    if (&scene == kept) return;
    while (!scene.roots.empty()) Teardown(*scene.roots.back());
    if (active == &scene) active = nullptr;
    std::erase_if(scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    // The loop has no break, so the newest remaining scene becomes active. With none left an empty
    // one is made, because parentless objects go into the active scene by default.
    if (!active) {
        for (auto& s : scenes)
            if (s.get() != kept) active = s.get();
        if (!active) active = &CreateScene("Untitled");
    }
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent, bool runLifecycle,
                                 Scene* scene) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    ++hierarchyVersion;
    if (parent) {
        ref.parent = parent;
        parent->children.push_back(std::move(object));
    } else {
        Scene* target = scene ? scene : active;
        ref.scene = target;
        target->roots.push_back(std::move(object));
    }
    if (runLifecycle) RefreshActivation(ref);
    return ref;
}

// Hands out one set of lists per nesting level, so a handler that activates another object does
// not overwrite the lists an outer call is walking. Sets are held by pointer and stay put when the
// table grows. ApplyActivation gives the level back, so each call here needs one there.
World::ActivationScratch& World::AcquireActivationScratch() {
    if (activationDepth == activationScratch.size())
        activationScratch.push_back(std::make_unique<ActivationScratch>());
    ActivationScratch& scratch = *activationScratch[activationDepth++];
    scratch.activated.clear();
    scratch.deactivated.clear();
    scratch.toEnable.clear();
    return scratch;
}

// Collects the changes under all roots into one set, so the OnCreate pass covers every tree before
// the OnEnable pass begins.
void World::Activate(const std::vector<SceneObject*>& roots) {
    ActivationScratch& scratch = AcquireActivationScratch();
    for (SceneObject* root : roots) {
        const bool parentActive = root->parent ? root->parent->activeInHierarchy : true;
        root->RefreshActive(parentActive, scratch.activated, scratch.deactivated);
    }
    ApplyActivation(scratch);
}

void World::KeepAcrossLoads(SceneObject& object) {
    if (object.parent) {
        Log::Warning("Only root objects can be kept across loads: " + object.Path());
        return;
    }
    if (object.scene == kept) return;
    MoveToRoot(object, kept);
}

void World::MoveToRoot(SceneObject& object, Scene* scene) {
    // Detach finds the sibling list through the old parent or scene, so both are changed
    // afterwards.
    auto self = Detach(object);
    if (!self) return;
    object.parent = nullptr;
    object.scene = scene;
    scene->roots.push_back(std::move(self));
}

// Ownership passes to the caller: dropping the result deletes the object along with its children.
std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
    auto& siblings = object.parent ? object.parent->children : object.scene->roots;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == &object) {
            auto self = std::move(*it);
            siblings.erase(it);
            return self;
        }
    return nullptr;
}

SceneObject* World::FindObject(std::string_view name) {
    for (auto& scene : scenes)
        for (auto& root : scene->roots) {
            SceneObject* found = nullptr;
            root->VisitSubtree([&](SceneObject& o) {
                if (!found && !o.IsDestroyed() && o.ActiveInHierarchy() && o.name == name)
                    found = &o;
            });
            if (found) return found;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Activation and lifecycle

void SceneObject::RefreshActive(bool parentActive, std::vector<SceneObject*>& activated,
                                std::vector<SceneObject*>& deactivated) {
    // Only flips are recorded. When a parent is switched off, a child that was active goes into
    // deactivated, while a child already inactive through its own activeSelf lands in neither
    // list.
    const bool now = parentActive && activeSelf && !destroyPending;
    if (now != activeInHierarchy) {
        activeInHierarchy = now;
        (now ? activated : deactivated).push_back(this);
    }
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->RefreshActive(now, activated, deactivated);
}

void World::RefreshActivation(SceneObject& object) {
    ActivationScratch& scratch = AcquireActivationScratch();
    const bool parentActive = object.parent ? object.parent->activeInHierarchy : true;
    object.RefreshActive(parentActive, scratch.activated, scratch.deactivated);
    ApplyActivation(scratch);
}

// Objects that went inactive are handled first. Components are walked by index because a handler
// may add some and reallocate the vector.
void World::ApplyActivation(ActivationScratch& scratch) {
    std::vector<SceneObject*>& activated = scratch.activated;
    std::vector<Ref<Component>>& toEnable = scratch.toEnable;
    for (SceneObject* o : scratch.deactivated) {
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            StopRoutinesOf(c);
            Disable(c);
        }
    }
    // Every OnCreate first, then every OnEnable, each in tree order.
    for (SceneObject* o : activated) {
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            if (c.destroyPending) continue;
            if (!c.created && o->activeInHierarchy) {
                c.created = true;
                c.OnCreate();
            }
            toEnable.emplace_back(&c);
        }
        o->everActivated = true;
    }
    for (auto& ref : toEnable) {
        Component* c = ref.Get();
        // A component added from an OnCreate handler has already had OnEnable through
        // OnComponentAdded; enabledNotified keeps it from getting a second one.
        if (!c || c->destroyPending || !c->enabled || c->enabledNotified) continue;
        if (!c->sceneObject.activeInHierarchy || !c->created) continue;
        c->enabledNotified = true;
        AddToHooks(*c);
        if (!c->started) pendingStart.emplace_back(c);
        c->OnEnable();
    }
    toEnable.clear();  // no references kept to components while the lists wait for reuse
    --activationDepth;
}

// On an active object OnCreate and OnEnable run right here, while OnStart waits for
// RunPendingStarts. On an inactive one only the sequence number is set, and ApplyActivation does
// the rest later.
void World::OnComponentAdded(Component& c) {
    c.sequence = ++sequence;
    if (!c.sceneObject.activeInHierarchy) return;
    c.created = true;
    c.OnCreate();
    if (c.destroyPending || !c.enabled || !c.sceneObject.activeInHierarchy) return;
    c.enabledNotified = true;
    AddToHooks(c);
    pendingStart.emplace_back(&c);
    c.OnEnable();
}

// Handles the change of state but does not write c.enabled. On an inactive object nothing happens
// now; ApplyActivation reads the flag when the object is activated.
void World::SetComponentEnabled(Component& c, bool enabled) {
    if (!c.sceneObject.activeInHierarchy || !c.created) return;
    if (enabled && !c.enabledNotified) {
        c.enabledNotified = true;
        AddToHooks(c);
        if (!c.started) pendingStart.emplace_back(&c);
        c.OnEnable();
    } else if (!enabled) {
        Disable(c);
    }
}

void World::Disable(Component& c) {
    // The flag stops a second OnDisable without an OnEnable in between. Routines are left alone
    // here: disabling a component does not stop them, whereas deactivating its object does.
    if (!c.enabledNotified) return;
    c.enabledNotified = false;
    RemoveFromHooks(c);
    c.OnDisable();
}

void World::RunPendingStarts() {
    // Components enabled by another's OnStart start in the same pass.
    for (int rounds = 0; !pendingStart.empty() && rounds < 64; ++rounds) {
        // The swap leaves pendingStart free for new entries while this batch runs. After 64 rounds
        // the rest waits for the next call.
        startScratch.swap(pendingStart);
        for (auto& ref : startScratch) {
            Component* c = ref.Get();
            // A component disabled before its start is dropped here; enabling it again queues it
            // anew because started is still false. A duplicate entry is skipped once started is
            // set.
            if (!c || c->started || c->destroyPending || !c->enabledNotified) continue;
            c->started = true;
            c->OnStart();
        }
        startScratch.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Hook lists: sorted by (execution order, creation sequence), tombstoned while iterating.

uint64_t World::HookKey(const Component& c) {
    // Packs both sort criteria into one number: the order, shifted to be positive, in the top 24
    // bits and the sequence in the low 40. Order 0 with sequence 5 gives 0x800000 above 5; order
    // -1 gives 0x7fffff on top and sorts ahead of it whatever the sequence. The clamp keeps the
    // order within its bits.
    const int order = std::clamp(c.type ? c.type->executionOrder : 0, -0x7fffff, 0x7fffff);
    return (static_cast<uint64_t>(order + 0x800000) << 40) | (c.sequence & ((1ull << 40) - 1));
}

void World::ListAdd(HookList& list, Component& c) {
    const HookEntry e{HookKey(c), &c};
    if (list.iterating) {
        list.pending.push_back(e);
        return;
    }
    // A newly added component has the highest sequence so far, so among equal orders it goes at
    // the end without a search.
    if (list.items.empty() || list.items.back().key < e.key) {
        list.items.push_back(e);
        return;
    }
    auto it = std::lower_bound(list.items.begin(), list.items.end(), e.key,
                               [](const HookEntry& a, uint64_t k) { return a.key < k; });
    list.items.insert(it, e);
}

void World::ListRemove(HookList& list, Component& c) {
    // Pending is looked at first: a component disabled and enabled again during a pass has a
    // blanked entry in items and its live one here.
    for (auto it = list.pending.begin(); it != list.pending.end(); ++it)
        if (it->component == &c) {
            list.pending.erase(it);
            return;
        }
    const uint64_t key = HookKey(c);
    auto it = std::lower_bound(list.items.begin(), list.items.end(), key,
                               [](const HookEntry& a, uint64_t k) { return a.key < k; });
    if (it != list.items.end() && it->component == &c) {
        if (list.iterating) {
            // A blanked entry keeps its key and place, so the running loop's index and later
            // binary searches stay right.
            it->component = nullptr;
            ++list.holes;
        } else {
            list.items.erase(it);
        }
    }
}

void World::AddToHooks(Component& c) {
    const uint8_t unused = c.unusedHooks;
    if (!(unused & kUpdate)) ListAdd(updateHooks, c), c.listed |= kUpdate;
    if (!(unused & kLateUpdate)) ListAdd(lateUpdateHooks, c), c.listed |= kLateUpdate;
    if (!(unused & kPhysicsStep)) ListAdd(physicsHooks, c), c.listed |= kPhysicsStep;
}

void World::RemoveFromHooks(Component& c) {
    if (c.listed & kUpdate) ListRemove(updateHooks, c);
    if (c.listed & kLateUpdate) ListRemove(lateUpdateHooks, c);
    if (c.listed & kPhysicsStep) ListRemove(physicsHooks, c);
    c.listed = 0;
}

// Calls one hook on the listed components in key order. Those added during the pass land in
// pending and are first called in the next one; removed ones are blanked and skipped.
template <class Call>
void World::Dispatch(HookList& list, uint8_t bit, Call call) {
    list.iterating = true;
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i].component;
        if (!c) continue;
        call(*c);
        if (c->unusedHooks & bit) {
            // The type does not override this hook: stop calling it, for every instance.
            if (list.items[i].component == c) {
                list.items[i].component = nullptr;
                ++list.holes;
            }
            c->listed &= static_cast<uint8_t>(~bit);
        }
    }
    list.iterating = false;
    // Holes are swept before the merge, so a component removed and added again in one pass does
    // not keep two entries under one key.
    if (list.holes) {
        std::erase_if(list.items, [](const HookEntry& e) { return e.component == nullptr; });
        list.holes = 0;
    }
    if (!list.pending.empty()) {
        for (const HookEntry& e : list.pending) {
            auto it = std::lower_bound(list.items.begin(), list.items.end(), e.key,
                                       [](const HookEntry& a, uint64_t k) { return a.key < k; });
            list.items.insert(it, e);
        }
        list.pending.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::Frame(float dt) {
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    Time::unscaledDeltaTime = dt;
    Time::unscaledTime += dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    ++Time::frameCount;

    // Scaled time feeds the accumulator, so a timeScale of 0 halts physics. With a step of 0.02
    // and at least two steps allowed, a delta of 0.05 runs two and carries 0.01 over.
    accumulator += Time::deltaTime;
    const double step = options.fixedStep;
    int steps = 0;
    // A tiny tolerance keeps 0.02 + 0.02 from missing a step to rounding.
    while (accumulator + 1e-7 >= step && steps < options.maxStepsPerFrame) {
        PhysicsStepOnce();
        accumulator -= step;
        ++steps;
    }
    // Past the bound the backlog is dropped rather than spiralling.
    if (accumulator >= step) accumulator = std::fmod(accumulator, step);
    // The tolerance can let a step run up to 1e-7 s early, which leaves a tiny negative remainder.
    if (accumulator < 0) accumulator = 0;

    RunPendingStarts();
    Dispatch(updateHooks, kUpdate, [](Component& c) { c.OnUpdate(); });
    ResumeWaiters(frameWaiters, WaitKind::Frame);
    ResumeWaiters(secondsWaiters, WaitKind::Seconds);
    ResumeWaiters(untilWaiters, WaitKind::Until);
    RunInvokes();
    Dispatch(lateUpdateHooks, kLateUpdate, [](Component& c) { c.OnLateUpdate(); });
    // Walked by index with the size read each time, because a call may add a system and reallocate
    // the vector, or blank one out.
    for (size_t i = 0; i < systems.size(); ++i) if (systems[i]) systems[i]->AfterLateUpdate(Time::deltaTime);
    for (size_t i = 0; i < systems.size(); ++i) if (systems[i]) systems[i]->UpdateUI(Time::deltaTime);
    for (size_t i = 0; i < systems.size(); ++i) if (systems[i]) systems[i]->Render();
    ProcessDestroyQueue();
    for (size_t i = 0; i < systems.size(); ++i) if (systems[i]) systems[i]->EndOfFrame();
    std::erase(systems, nullptr);
}

void World::PhysicsStepOnce() {
    Time::inPhysicsStep = true;
    Time::fixedTime += options.fixedStep;
    RunPendingStarts();
    Dispatch(physicsHooks, kPhysicsStep, [](Component& c) { c.OnPhysicsStep(); });
    for (size_t i = 0; i < systems.size(); ++i) if (systems[i]) systems[i]->PhysicsStep(options.fixedStep);
    ++physicsSteps;
    // Waits registered in OnPhysicsStep are already in the list and resume in this same step,
    // after the systems have stepped.
    ResumeWaiters(stepWaiters, WaitKind::PhysicsStep);
    Time::inPhysicsStep = false;
}

void World::AddSystem(WorldSystem* system) {
    if (system && std::find(systems.begin(), systems.end(), system) == systems.end())
        systems.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) {
    // Left as a gap until the frame ends, so a pass over the systems skips nobody.
    for (auto& s : systems)
        if (s == system) s = nullptr;
}

bool World::HasSystem(const WorldSystem* system) const {
    return system && std::find(systems.begin(), systems.end(), system) != systems.end();
}

void World::BroadcastApplicationPause(bool paused) {
    // Targets are turned into Refs before the first handler runs, because a handler may destroy or
    // disable others; each is checked again before its call.
    std::vector<Component*> targets;
    for (auto& scene : scenes)
        for (auto& root : scene->roots)
            root->VisitSubtree([&](SceneObject& o) {
                if (!o.ActiveInHierarchy()) return;
                for (auto& c : o.components)
                    if (c->enabledNotified) targets.push_back(c.get());
            });
    std::vector<Ref<Component>> refs(targets.begin(), targets.end());
    for (auto& r : refs)
        if (Component* c = r.Get(); c && c->enabledNotified) c->OnApplicationPause(paused);
}

// ---------------------------------------------------------------------------------------------
// Destroy

void World::MarkDestroyed(SceneObject& object) {
    // Marks the whole subtree and takes it off the hooks at once, while OnDisable and OnDestroy
    // come later. enabledNotified stays set so that Teardown knows whom to notify.
    object.VisitSubtree([&](SceneObject& o) {
        o.destroyPending = true;
        for (auto& c : o.components) {
            c->destroyPending = true;
            RemoveFromHooks(*c);
            StopRoutinesOf(*c);
        }
    });
}

void World::Destroy(SceneObject* object) {
    if (!object || object->destroyPending) return;
    MarkDestroyed(*object);
    destroyObjects.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroyPending) return;
    component->destroyPending = true;
    RemoveFromHooks(*component);
    StopRoutinesOf(*component);
    destroyComponents.emplace_back(component);
}

void World::DestroyImmediate(SceneObject* object) {
    if (!object) return;
    Teardown(*object);
}

void World::DestroyImmediate(Component* component) {
    if (!component) return;
    TeardownComponent(*component);
}

void World::ProcessDestroyQueue() {
    // Teardown may queue more destroys; they are handled in the same pass.
    for (int rounds = 0; rounds < 16 && (!destroyObjects.empty() || !destroyComponents.empty());
         ++rounds) {
        // Swapping the queues out lets handlers queue more destroys without disturbing the loops.
        // Whatever is left after 16 rounds waits for the next frame.
        std::vector<Ref<Component>> components;
        components.swap(destroyComponents);
        for (auto& ref : components)
            if (Component* c = ref.Get()) TeardownComponent(*c);
        std::vector<Ref<SceneObject>> objects;
        objects.swap(destroyObjects);
        for (auto& ref : objects)
            if (SceneObject* o = ref.Get()) Teardown(*o);
    }
}

void World::TeardownComponent(Component& c) {
    c.destroyPending = true;
    RemoveFromHooks(c);
    StopRoutinesOf(c);
    Ref<Component> self(&c);
    if (c.enabledNotified) {
        c.enabledNotified = false;
        c.OnDisable();
    }
    if (!self) return;
    if (c.created) c.OnDestroy();
    if (!self) return;
    auto& list = c.sceneObject.components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &c) {
            auto owned = std::move(*it);
            list.erase(it);
            break;
        }
}

void World::Teardown(SceneObject& object) {
    // Works in full passes: systems hear first, then come all OnDisable calls, then all OnDestroy
    // calls. An OnDisable can therefore still use components of the subtree that this teardown has
    // yet to send OnDestroy.
    Ref<SceneObject> self(&object);
    MarkDestroyed(object);
    for (auto* s : systems) if (s) s->OnObjectTeardown(object);
    std::vector<Ref<Component>> all;
    object.VisitSubtree([&](SceneObject& o) {
        for (auto& c : o.components) all.emplace_back(c.get());
    });
    for (auto& r : all)
        if (Component* c = r.Get()) StopRoutinesOf(*c);
    for (auto& r : all)
        if (Component* c = r.Get(); c && c->enabledNotified) {
            c->enabledNotified = false;
            c->OnDisable();
        }
    for (auto& r : all)
        if (Component* c = r.Get(); c && c->created) {
            c->created = false;
            c->OnDestroy();
        }
    // A handler may have torn down this object itself, in which case nothing is left to detach.
    if (!self) return;
    object.VisitSubtree([](SceneObject& o) { o.activeInHierarchy = false; });
    ++hierarchyVersion;
    auto owned = Detach(object);
}

// ---------------------------------------------------------------------------------------------
// Routines

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (owner.destroyPending || !owner.sceneObject.activeInHierarchy) {
        Log::Warning("Routine couldn't be started because the object " +
                     owner.sceneObject.Path() + " is inactive.");
        return {};
    }
    uint32_t index;
    if (!freeRoutineSlots.empty()) {
        index = freeRoutineSlots.back();
        freeRoutineSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(routineSlots.size());
        routineSlots.emplace_back();
    }
    RoutineSlot& slot = routineSlots[index];
    slot.root = routine.Release();
    slot.leaf = slot.root;
    slot.root.promise().slot = index;
    slot.owner = &owner;
    slot.inUse = true;
    slot.running = false;
    slot.stopRequested = false;
    slot.wait = WaitKind::None;
    // Link into the owner's list.
    slot.prevOfOwner = kNoSlot;
    slot.nextOfOwner = owner.firstRoutine;
    if (owner.firstRoutine != kNoSlot) routineSlots[owner.firstRoutine].prevOfOwner = index;
    owner.firstRoutine = index;
    ++runningRoutines;
    // Taken before Resume: a routine that finishes on its first run frees the slot and raises the
    // generation, so IsRunning reports false for the returned handle.
    const RoutineHandle handle{index, slot.generation};
    Resume(index);
    return handle;
}

void World::Resume(uint32_t index) {
    RoutineSlot& slot = routineSlots[index];
    slot.wait = WaitKind::None;
    slot.running = true;
    Routine::Handle leaf = slot.leaf;
    leaf.resume();
    RoutineSlot& after = routineSlots[index];  // the table may have grown meanwhile
    after.running = false;
    // stopRequested covers a stop that arrived while the routine was executing; its frame can be
    // destroyed now that it has suspended.
    if (after.inUse && (after.root.done() || after.stopRequested)) FreeSlot(index);
}

void World::FreeSlot(uint32_t index) {
    RoutineSlot& slot = routineSlots[index];
    if (!slot.inUse) return;
    // A coroutine frame must not be destroyed while it is executing, so the request is noted and
    // Resume completes it.
    if (slot.running) {
        slot.stopRequested = true;
        return;
    }
    Routine::Handle root = slot.root;
    slot.inUse = false;
    slot.root = {};
    slot.leaf = {};
    slot.wait = WaitKind::None;
    // The new serial voids entries left in the waiter lists, and the new generation voids handles
    // held by callers. When the generation wraps, 0 is skipped.
    ++slot.waitSerial;
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    if (Component* owner = slot.owner) {
        if (slot.prevOfOwner != kNoSlot) routineSlots[slot.prevOfOwner].nextOfOwner = slot.nextOfOwner;
        else owner->firstRoutine = slot.nextOfOwner;
        if (slot.nextOfOwner != kNoSlot) routineSlots[slot.nextOfOwner].prevOfOwner = slot.prevOfOwner;
    }
    slot.owner = nullptr;
    slot.prevOfOwner = slot.nextOfOwner = kNoSlot;
    freeRoutineSlots.push_back(index);
    --runningRoutines;
    // Destroyed last: destructors of the routine's locals may call back into the world, and by
    // then the slot is unlinked and free.
    if (root) root.destroy();
}

void World::StopRoutine(RoutineHandle handle) {
    if (!handle.Valid() || handle.index >= routineSlots.size()) return;
    RoutineSlot& slot = routineSlots[handle.index];
    if (!slot.inUse || slot.generation != handle.generation) return;
    FreeSlot(handle.index);
}

void World::StopRoutinesOf(Component& owner) {
    uint32_t index = owner.firstRoutine;
    while (index != kNoSlot) {
        const uint32_t next = routineSlots[index].nextOfOwner;
        if (routineSlots[index].running) routineSlots[index].stopRequested = true;
        else FreeSlot(index);
        index = next;
    }
}

bool World::IsRunning(RoutineHandle handle) const {
    if (!handle.Valid() || handle.index >= routineSlots.size()) return false;
    const RoutineSlot& slot = routineSlots[handle.index];
    return slot.inUse && !slot.stopRequested && slot.generation == handle.generation;
}

void World::SetLeaf(uint32_t index, Routine::Handle leaf) {
    // Resume continues the leaf, while the root decides when the routine is done and is what gets
    // destroyed.
    if (index < routineSlots.size()) routineSlots[index].leaf = leaf;
}

void World::WaitSeconds(uint32_t index, float seconds) {
    if (!(seconds > 0.0f)) return WaitFrame(index);
    RoutineSlot& slot = routineSlots[index];
    slot.wait = WaitKind::Seconds;
    slot.wakeTime = Time::time + seconds;
    secondsWaiters.push_back({index, ++slot.waitSerial});
}

void World::WaitFrame(uint32_t index) {
    RoutineSlot& slot = routineSlots[index];
    slot.wait = WaitKind::Frame;
    // The list is still to be processed in the current frame. Storing the number makes a wait
    // registered in frame 10 end in frame 11, not in 10.
    slot.waitFrame = Time::frameCount;
    frameWaiters.push_back({index, ++slot.waitSerial});
}

void World::WaitPhysicsStep(uint32_t index) {
    RoutineSlot& slot = routineSlots[index];
    slot.wait = WaitKind::PhysicsStep;
    stepWaiters.push_back({index, ++slot.waitSerial});
}

// The test first runs in the next frame, then once a frame until it returns true. Context is a
// bare pointer and must stay valid as long as the wait lasts.
void World::WaitUntil(uint32_t index, bool (*test)(void*), void* context) {
    RoutineSlot& slot = routineSlots[index];
    slot.wait = WaitKind::Until;
    slot.waitFrame = Time::frameCount;
    slot.untilTest = test;
    slot.untilContext = context;
    untilWaiters.push_back({index, ++slot.waitSerial});
}

void World::ResumeWaiters(std::vector<Waiter>& list, WaitKind kind) {
    // Kept entries are compacted in place through write. Just the first n are looked at, so a
    // routine that waits again while being resumed is not resumed twice in one pass. With 5
    // entries, 2 kept and 1 appended, the appended one moves from index 5 to 2 and the size
    // becomes 3.
    const size_t n = list.size();
    size_t write = 0;
    for (size_t read = 0; read < n; ++read) {
        const Waiter w = list[read];
        const RoutineSlot& slot = routineSlots[w.slot];
        if (!slot.inUse || slot.waitSerial != w.serial || slot.wait != kind) continue;
        bool due = false;
        switch (kind) {
            case WaitKind::Frame: due = slot.waitFrame < Time::frameCount; break;
            case WaitKind::Seconds: due = Time::time >= slot.wakeTime; break;
            case WaitKind::PhysicsStep: due = true; break;
            case WaitKind::Until:
                due = slot.waitFrame < Time::frameCount && slot.untilTest(slot.untilContext);
                break;
            case WaitKind::None: break;
        }
        if (due) Resume(w.slot);
        else list[write++] = w;
    }
    // Waits registered while resuming were appended after n.
    if (write != n) {
        std::move(list.begin() + static_cast<ptrdiff_t>(n), list.end(),
                  list.begin() + static_cast<ptrdiff_t>(write));
        list.resize(list.size() - (n - write));
    }
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void World::Invoke(Component& target, std::string_view method, float delay, float rate,
                   bool repeat) {
    const MethodInfo* m = target.Type().FindMethod(method);
    if (!m) {
        Log::Warning("Trying to Invoke method " + std::string(target.TypeName()) + "." +
                     std::string(method) + " couldn't be called.");
        return;
    }
    if (repeat && !(rate > 0.0f)) {
        Log::Warning("InvokeRepeating of " + std::string(method) +
                     " needs a repeat rate above 0; calling it once.");
        repeat = false;
    }
    // A negative or NaN delay becomes 0. Such a call runs at the next RunInvokes, which may come
    // in the same frame.
    invokes.push_back({Ref<Component>(&target), m, Time::time + std::max(0.0f, delay), rate,
                       repeat, false});
}

void World::CancelInvoke(Component& target, std::string_view method) {
    // An empty name cancels all calls on the target. Entries are just marked, because this may be
    // called from inside RunInvokes, which sweeps them at its end.
    for (auto& e : invokes)
        if (e.target.Get() == &target && (method.empty() || e.method->name == method))
            e.cancelled = true;
}

bool World::IsInvoking(const Component& target, std::string_view method) const {
    for (const auto& e : invokes)
        if (!e.cancelled && e.target.Get() == &target && e.method->name == method) return true;
    return false;
}

void World::RunInvokes() {
    const size_t n = invokes.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry& e = invokes[i];
        Component* c = e.target.Get();
        // Being disabled or inactive does not hold back a call; destruction or cancelling does.
        if (e.cancelled || !c || c->destroyPending) {
            e.cancelled = true;
            continue;
        }
        if (Time::time < e.time) continue;
        // The next time counts from the planned one, so late frames cause no drift: due at 1.0
        // with rate 0.5 and run at 1.1, it comes next at 1.5. Calls missed in a long frame are
        // made up one per frame.
        if (e.repeat) e.time += e.rate;
        else e.cancelled = true;
        // Copied out because the call may reallocate the vector and leave e dangling.
        const MethodInfo* m = e.method;
        m->call(*c, Value{});  // may append to `invokes`
    }
    std::erase_if(invokes, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace engine
