#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"

namespace engine {

class SceneObject;
class World;
class Collider;
struct Collision;
struct RuntimeType;
// Component types describe their fields and methods for the type registry (engine/reflect) in
// a static Describe(TypeBuilder<T>&).
template <class T>
class TypeBuilder;

// A behaviour attached to a scene object. Fields are loaded at construction, so methods may be
// called before OnCreate. Hooks are empty here; never call the base version from an override.
class Component : public EngineObject {
public:
    Component();
    ~Component() override;

    SceneObject& sceneObject;
    Transform& transform;

    World& GetWorld() const;
    const RuntimeType& Type() const { return *type; }
    std::string_view TypeName() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyPending; }

    // Starts a routine: runs it at once up to its first wait. On an inactive object it logs a
    // warning and does nothing.
    RoutineHandle StartRoutine(Routine routine);
    // Stops a routine and clears the handle; a finished or stale handle is ignored.
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // Calls a registered method by name after a delay (game seconds), optionally repeating.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

protected:
    friend class World;
    friend class SceneObject;
    friend class ObjectBuilder;
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void OnPhysicsStep();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

public:
    // Contact hooks are called by the physics system.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    const RuntimeType* type = nullptr;
    uint64_t sequence = 0;
    uint32_t firstRoutine = 0xffffffffu;
    uint8_t unusedHooks = 0;  // hooks found not overridden on first call
    uint8_t listed = 0;       // hook lists this component is in
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool enabledNotified = false;  // OnEnable ran and OnDisable has not
    bool destroyPending = false;
};

}  // namespace engine

