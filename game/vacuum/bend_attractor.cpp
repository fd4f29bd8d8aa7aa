/*
 * Keeps a list of the plants inside a trigger volume, bends each toward attractorTransform on
 * entry and releases it on exit. The trigger's events drive OnEnter and OnExit, which are
 * subscribed only from OnEnable to OnDisable. Each entry pairs a plant with the id of a listener
 * on its disabled event, so that leaving, being disabled or losing the volume can take that
 * listener off before the entry goes.
 */
#include "game/vacuum/bend_attractor.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "game/vacuum/attractable.h"

namespace game {

void BendAttractor::Describe(engine::TypeBuilder<BendAttractor>& type) {
    type.Field("attractorTransform", &BendAttractor::attractorTransform)
        .Field("angleLerpSpeed", &BendAttractor::angleLerpSpeed)
        .Field("minDistance", &BendAttractor::minDistance);
}

void BendAttractor::OnCreate() {
    trigger = sceneObject.GetComponent<CustomTrigger>();
    if (!trigger)
        engine::Log::Warning("BendAttractor on " + sceneObject.Path() + " has no CustomTrigger.");
    attractablesInRange.reserve(32);
}

void BendAttractor::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) {
        t->OnEnter.AddListener(this, &BendAttractor::OnEnter);
        t->OnExit.AddListener(this, &BendAttractor::OnExit);
    }
}

void BendAttractor::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) {
        t->OnEnter.RemoveListener(this, &BendAttractor::OnEnter);
        t->OnExit.RemoveListener(this, &BendAttractor::OnExit);
    }
    // A disabled volume reports no exits, so the plants in it are let go now; physics reports
    // those still inside as new entries once it is enabled again.
    for (InRange& entry : attractablesInRange) {
        if (Attractable* a = entry.attractable.Get(); a && !a->IsDestroyed()) {
            a->OnAttractableDisabled.RemoveListener(entry.disabledListener);
            // A plant that is already inactive is only unsubscribed and forgotten, without a
            // Release.
            if (a->sceneObject.ActiveInHierarchy()) a->Release();
        }
    }
    attractablesInRange.clear();
}

BendAttractor::InRange* BendAttractor::Find(const Attractable* attractable) {
    for (InRange& entry : attractablesInRange)
        if (entry.attractable.Get() == attractable) return &entry;
    return nullptr;
}

bool BendAttractor::IsInRange(const Attractable* attractable) const {
    return std::any_of(attractablesInRange.begin(), attractablesInRange.end(),
                       [attractable](const InRange& e) { return e.attractable.Get() == attractable; });
}

void BendAttractor::Forget(const Attractable* attractable) {
    // Entries whose reference has gone empty are swept out too, whichever plant was asked for.
    std::erase_if(attractablesInRange, [attractable](const InRange& e) {
        return !e.attractable || e.attractable.Get() == attractable;
    });
}

void BendAttractor::OnEnter(engine::Collider* other) {
    if (!other) return;
    Attractable* a = other->sceneObject.GetComponent<Attractable>();
    // A second collider on the same object finds the entry already there, so a plant gets neither
    // two listeners nor two entries.
    if (!a || IsInRange(a)) return;
    // A listener capturing only `this` fits the callback's own storage: plants coming and going
    // allocate nothing.
    const engine::ListenerId id =
        a->OnAttractableDisabled.AddListener(this, [this](Attractable* gone) { OnAttractableDisabled(gone); });
    attractablesInRange.push_back({a, id});
    a->Attract(attractorTransform.Get(), angleLerpSpeed, minDistance);
}

void BendAttractor::OnExit(engine::Collider* other) {
    if (!other) return;
    Attractable* a = other->sceneObject.GetComponent<Attractable>();
    if (!a) return;
    InRange* entry = Find(a);
    if (!entry) return;
    // entry points into the vector, so its id is used before Forget erases the element and leaves
    // the pointer dangling.
    a->OnAttractableDisabled.RemoveListener(entry->disabledListener);
    a->Release();
    Forget(a);
}

void BendAttractor::OnAttractableDisabled(Attractable* attractable) {
    // The id is read while the entry still exists. Unlike OnExit, this path calls no Release,
    // since the event comes from the plant itself.
    if (InRange* entry = Find(attractable); entry && attractable)
        attractable->OnAttractableDisabled.RemoveListener(entry->disabledListener);
    Forget(attractable);
}

}  // namespace game
