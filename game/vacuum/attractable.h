#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/deformers.h"
#include "game/common/easing_type.h"

namespace game {

class Attractable;
using OnAttractableDisableEvent = engine::Event<Attractable*>;

// What bends a plant toward the nozzle and springs it back: shared by the single-deformer
// Attractable and the AttractableChain.
class AttractableBase : public engine::Component {
public:
    engine::Ref<engine::BendDeformer> bendableObject;  // designer-set (the chain takes its first)
    engine::Ref<engine::SceneObject> lookPivot;        // designer-set; forward = rest direction
    float maxAngle = 65;                               // designer-set, degrees
    float resetBendDuration = 1;                       // designer-set, seconds
    EasingType resetBendMotion;                        // designer-set
    // Normally handed over by Attract; a designer may preset them for the argument-less Attract.
    float angleLerpSpeed = 0;
    float minDistance = 0;
    engine::Ref<engine::SceneObject> target;

    void Attract(engine::SceneObject* attractTo, float lerpSpeed, float stopDistance);
    // Attracts toward the preset `target` with the preset rate and distance (for data-file
    // bindings, which pass at most one argument).
    void Attract();
    void Release();
    // The swapped-in model of a resource continues the bend of the one it replaces.
    void CopyAttractableAttributes(AttractableBase* other);
    void ResetAttraction();

    bool IsAttracted() const { return attracted; }
    bool IsResettingBend() const { return resettingBend; }

protected:
    template <class T>
    static void DescribeCommon(engine::TypeBuilder<T>& type);

    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    // Where heights and distances are measured from.
    virtual engine::vec3 MeasuringPoint() const;

    bool attracted = false;
    bool resettingBend = false;

private:
    // The bend direction that leans toward the target's current position.
    bool DirectionToTarget(float& direction) const;
    engine::vec3 RestDirection() const;
    engine::vec3 PivotPosition() const;
    engine::Routine ResettingBend();

    engine::RoutineHandle resetting;
    bool warnedNoPivot = false;
};

// Bends a plant toward the vacuum's nozzle while it passes, and springs it back afterwards.
// Drives a bend deformer.
class Attractable : public AttractableBase {
public:
    static void Describe(engine::TypeBuilder<Attractable>& type);

    OnAttractableDisableEvent OnAttractableDisabled;

    void CopyAttractableAttributes(Attractable* other) { AttractableBase::CopyAttractableAttributes(other); }

protected:
    void OnDisable() override;
};

// An object made of several bend deformers of which the first is driven; it measures from its
// own position. Only designer events attract and release it.
class AttractableChain : public AttractableBase {
public:
    static void Describe(engine::TypeBuilder<AttractableChain>& type);

    std::vector<engine::Ref<engine::BendDeformer>> bendables;  // designer-set

protected:
    void OnStart() override;
    engine::vec3 MeasuringPoint() const override;
};

}  // namespace game
