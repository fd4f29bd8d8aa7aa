#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
class CurveDeformer;
class SceneObject;
}  // namespace engine

namespace game {

class CustomTrigger;

// A bridge that sags under the player: while the player is on it, its mesh's curve deformer bends
// it down at the player's place along the span, deepest in the middle and not at all at the
// ends; off it, the bridge is straight again in the same frame.
class BendableBridge : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BendableBridge>& type);

    engine::Ref<CustomTrigger> trigger;                   // designer-set: the volume over the bridge
    engine::Ref<engine::SceneObject> bridge;              // designer-set, not read
    engine::Ref<engine::SceneObject> characterTransform;  // designer-set; empty: the player
    engine::Ref<engine::CurveDeformer> mod;               // designer-set: the mesh's deformer
    float smooth = 0.1f;                                  // designer-set, 0-1: slopes used at the player
    float offset = 0;                                     // designer-set, not read

    // Writes the curve for a player at fraction `alpha` of the span.
    void SetPos(engine::CurveDeformer* deformer, float alpha);
    // start - (end - start) / 2 * (cos(pi * value) - 1): start at 0, end at 1, eased at both.
    static float easeInOutSine(float start, float end, float value);
    bool PlayerInTrigger() const { return playerInTrigger; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void OnEntered(engine::Collider* other);
    void OnExited(engine::Collider* other);
    // Where the character is along the span, 0 to 1; 0 when the deformer has no span.
    float Alpha(const engine::CurveDeformer& deformer) const;

    bool playerInTrigger = false;
    int occupants = 0;
};

// Keeps the walkable pieces of a bent mesh on its bend: each piece (a child of the deformer's
// object with its own collider) is lowered and tilted by the curve where it lies, so whoever
// stands on the bridge sinks with it.
class BridgeDeck : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<BridgeDeck>& type);

    engine::Ref<engine::CurveDeformer> deformer;            // designer-set
    std::vector<engine::Ref<engine::SceneObject>> pieces;   // designer-set: children of its object

protected:
    void OnStart() override;
    void OnLateUpdate() override;

private:
    struct Rest {
        engine::Ref<engine::SceneObject> piece;
        engine::vec3 position{0};
        engine::quat rotation{1, 0, 0, 0};
    };
    std::vector<Rest> rest;
};

}  // namespace game
