#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace engine {

// Root objects of one loaded scene (or of the objects kept across loads).
class Scene {
public:
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool keptAcrossLoads = false;
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots; }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

// A module that takes part in the frame: physics, camera brain, UI, rendering, audio.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Transform-to-physics sync, simulation and contact events of one fixed step.
    virtual void PhysicsStep(float /*step*/) {}
    virtual void AfterLateUpdate(float /*dt*/) {}  // virtual camera brain
    virtual void UpdateUI(float /*dt*/) {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    // Called before an object's components are torn down.
    virtual void OnObjectTeardown(SceneObject& /*object*/) {}
};

struct WorldOptions {
    float fixedStep = 0.02f;
    int maxStepsPerFrame = 8;
};

// The live game: scenes, objects, the frame loop, routines and delayed calls.
class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code runs in.
    static World& Instance();
    static World* InstanceOrNull() { return current; }

    const WorldOptions& Options() const { return options; }
    void SetFixedStep(float step);
    void SetMaxStepsPerFrame(int steps) { options.maxStepsPerFrame = steps < 1 ? 1 : steps; }

    // One frame of `dt` unscaled seconds: fixed steps, update, routines, late update, camera,
    // UI, render, end-of-frame destroys.
    void Frame(float dt);
    uint64_t PhysicsStepCount() const { return physicsSteps; }
    // Changes whenever an object is created, reparented or torn down.
    uint64_t HierarchyVersion() const { return hierarchyVersion; }
    void BumpHierarchyVersion() { ++hierarchyVersion; }

    // Scenes. The active scene receives new root objects.
    Scene& CreateScene(std::string name, int buildIndex = -1);
    Scene& ActiveScene() { return *active; }
    void SetActiveScene(Scene& scene) { active = &scene; }
    Scene& KeptScene() { return *kept; }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes; }
    // Tears down every root of the scene (OnDisable, OnDestroy) and removes the scene.
    void UnloadScene(Scene& scene);

    // A new object, active, with no components. With `runLifecycle` false it stays dormant until
    // Activate(), so that a whole tree can be built and wired first.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr,
                              bool runLifecycle = true, Scene* scene = nullptr);
    // Brings dormant objects to life: every OnCreate, then every OnEnable.
    void Activate(const std::vector<SceneObject*>& roots);
    // Roots only: the object survives scene loads.
    void KeepAcrossLoads(SceneObject& object);

    // Marks at once (no more hooks), tears down at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);

    template <class T>
    void FindAllOfType(std::vector<T*>& out, bool includeInactive = false);
    template <class T>
    T* FindFirstOfType(bool includeInactive = false);
    SceneObject* FindObject(std::string_view name);

    void AddSystem(WorldSystem* system);
    void RemoveSystem(WorldSystem* system);
    bool HasSystem(const WorldSystem* system) const;

    // Runs OnStart for every component enabled since the last pass.
    void StartPending() { RunPendingStarts(); }

    // Application notifications.
    void BroadcastApplicationPause(bool paused);

    // Routine scheduler (used by Component and the awaiters).
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningRoutineCount() const { return runningRoutines; }
    void WaitSeconds(uint32_t slot, float seconds);
    void WaitFrame(uint32_t slot);
    void WaitPhysicsStep(uint32_t slot);
    void WaitUntil(uint32_t slot, bool (*test)(void*), void* context);
    void SetLeaf(uint32_t slot, Routine::Handle leaf);

    // Delayed calls by method name.
    void Invoke(Component& target, std::string_view method, float delay, float rate, bool repeat);
    void CancelInvoke(Component& target, std::string_view method);
    bool IsInvoking(const Component& target, std::string_view method) const;

    // Lifecycle plumbing for SceneObject and Component.
    void OnComponentAdded(Component& component);
    void SetComponentEnabled(Component& component, bool enabled);
    void RefreshActivation(SceneObject& object);
    void MoveToRoot(SceneObject& object, Scene* scene);

private:
    friend class Transform;
    struct HookEntry {
        uint64_t key;
        Component* component;
    };
    struct HookList {
        std::vector<HookEntry> items;
        std::vector<HookEntry> pending;
        size_t holes = 0;
        bool iterating = false;
    };
    enum HookBit : uint8_t { kUpdate = 1, kLateUpdate = 2, kPhysicsStep = 4 };

    enum class WaitKind : uint8_t { None, Frame, Seconds, PhysicsStep, Until };
    struct RoutineSlot {
        Routine::Handle root;
        Routine::Handle leaf;
        Component* owner = nullptr;
        uint32_t generation = 1;
        uint32_t nextOfOwner = 0xffffffffu;
        uint32_t prevOfOwner = 0xffffffffu;
        uint32_t waitSerial = 0;
        WaitKind wait = WaitKind::None;
        bool inUse = false;
        bool running = false;
        bool stopRequested = false;
        uint64_t waitFrame = 0;
        double wakeTime = 0;
        bool (*untilTest)(void*) = nullptr;
        void* untilContext = nullptr;
    };
    struct Waiter {
        uint32_t slot;
        uint32_t serial;
    };
    struct InvokeEntry {
        Ref<Component> target;
        const struct MethodInfo* method;
        double time;
        float rate;
        bool repeat;
        bool cancelled;
    };

    static uint64_t HookKey(const Component& c);
    void AddToHooks(Component& c);
    void RemoveFromHooks(Component& c);
    static void ListAdd(HookList& list, Component& c);
    static void ListRemove(HookList& list, Component& c);
    template <class Call>
    void Dispatch(HookList& list, uint8_t bit, Call call);
    void RunPendingStarts();
    void PhysicsStepOnce();
    void ResumeWaiters(std::vector<Waiter>& list, WaitKind kind);
    void Resume(uint32_t slot);
    void FreeSlot(uint32_t slot);
    void RunInvokes();
    void ProcessDestroyQueue();
    void Teardown(SceneObject& object);
    void TeardownComponent(Component& component);
    // Activation lists reused across calls (one set per nesting level, since OnEnable may
    // activate more objects), so switching pooled objects on and off never allocates.
    struct ActivationScratch {
        std::vector<SceneObject*> activated, deactivated;
        std::vector<Ref<Component>> toEnable;
    };
    ActivationScratch& AcquireActivationScratch();
    void ApplyActivation(ActivationScratch& scratch);
    std::vector<std::unique_ptr<ActivationScratch>> activationScratch;
    size_t activationDepth = 0;
    void Disable(Component& c);
    void MarkDestroyed(SceneObject& object);
    std::unique_ptr<SceneObject> Detach(SceneObject& object);

    static inline World* current = nullptr;
    World* previous = nullptr;
    WorldOptions options;
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    Scene* kept = nullptr;
    std::vector<WorldSystem*> systems;

    HookList updateHooks, lateUpdateHooks, physicsHooks;
    std::vector<Ref<Component>> pendingStart;
    std::vector<Ref<Component>> startScratch;

    std::vector<RoutineSlot> routineSlots;
    std::vector<uint32_t> freeRoutineSlots;
    std::vector<Waiter> frameWaiters, secondsWaiters, stepWaiters, untilWaiters;
    size_t runningRoutines = 0;

    std::vector<InvokeEntry> invokes;
    std::vector<Ref<SceneObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;

    double accumulator = 0;
    uint64_t physicsSteps = 0;
    uint64_t hierarchyVersion = 0;
    uint64_t sequence = 0;
    bool tearingDown = false;
};

template <class T>
void World::FindAllOfType(std::vector<T*>& out, bool includeInactive) {
    for (auto& scene : scenes)
        for (auto& root : scene->roots)
            root->VisitSubtree([&](SceneObject& o) {
                if (o.IsDestroyed() || (!includeInactive && !o.ActiveInHierarchy())) return;
                o.GetComponents<T>(out);
            });
}

template <class T>
T* World::FindFirstOfType(bool includeInactive) {
    for (auto& scene : scenes)
        for (auto& root : scene->roots) {
            T* found = nullptr;
            root->VisitSubtree([&](SceneObject& o) {
                if (found || o.IsDestroyed() || (!includeInactive && !o.ActiveInHierarchy()))
                    return;
                found = o.GetComponent<T>();
            });
            if (found) return found;
        }
    return nullptr;
}

}  // namespace engine
