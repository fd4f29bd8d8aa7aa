/*
 * Ties a component to the world of its scene object: enabling, routines and delayed calls are
 * passed on to that world, while the component keeps its own state flags. The owner comes from a
 * slot that must be filled before the constructor runs, and the references taken from it stay
 * bound for the component's life.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
SceneObject*& ConstructingOwner();
}

namespace {
// A reference member cannot be null or bound later, so a missing owner ends the process here.
SceneObject& TakeOwner() {
    SceneObject* owner = detail::ConstructingOwner();
    if (!owner) {
        Log::Error("A component was constructed outside SceneObject::AddComponent.");
        std::abort();
    }
    return *owner;
}
}  // namespace

// Members initialise in declaration order, so sceneObject must stay declared before transform,
// which reads it.
Component::Component() : sceneObject(TakeOwner()), transform(sceneObject.transform) {}

Component::~Component() = default;

World& Component::GetWorld() const { return sceneObject.GetWorld(); }

std::string_view Component::TypeName() const { return type ? std::string_view(type->name) : ""; }

// The flag changes before the world is told, so IsActiveAndEnabled already uses the new value
// during that call. Once destruction is pending, just the flag changes.
void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (!destroyPending) GetWorld().SetComponentEnabled(*this, value);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyPending && sceneObject.ActiveInHierarchy();
}

// The empty hooks mark themselves unused so the world stops calling them.
void Component::OnUpdate() { unusedHooks |= 1; }
// A separate bit per hook lets a component override one hook and still drop out of the others.
void Component::OnLateUpdate() { unusedHooks |= 2; }
void Component::OnPhysicsStep() { unusedHooks |= 4; }

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetWorld().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    GetWorld().StopRoutine(handle);
    handle.Reset();
}

void Component::StopAllRoutines() { GetWorld().StopRoutinesOf(*this); }

bool Component::IsRunning(RoutineHandle handle) const { return GetWorld().IsRunning(handle); }

void Component::Invoke(std::string_view method, float delay) {
    GetWorld().Invoke(*this, method, delay, 0, false);
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    GetWorld().Invoke(*this, method, delay, rate, true);
}

void Component::CancelInvoke() { GetWorld().CancelInvoke(*this, {}); }
void Component::CancelInvoke(std::string_view method) { GetWorld().CancelInvoke(*this, method); }
bool Component::IsInvoking(std::string_view method) const {
    return GetWorld().IsInvoking(*this, method);
}

}  // namespace engine
