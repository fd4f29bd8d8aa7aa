#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

class Attractable;
using OnAttractableDisableEvent = engine::Event<Attractable*>;

// Bends a plant toward the vacuum's nozzle while it passes, and springs it back afterwards.
// Drives a bend deformer.
class Attractable : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Attractable>& type);

    OnAttractableDisableEvent OnAttractableDisabled;

    void Attract(engine::SceneObject* _target, float _angleLerpSpeed, float _minDistance);
    void Release();
    // The swapped-in model of a resource continues the bend of the one it replaces.
    void CopyAttractableAttributes(Attractable* other);
    void ResetAttraction();
};

}  // namespace game
