#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

namespace game {

class RigidPlayerController;

// An axis-aligned box in world space.
struct FloorBox {
    engine::vec3 min{0};
    engine::vec3 max{0};
    bool Contains(engine::vec3 p, float margin = 0) const;
};

// The level's safety net: a wide trigger volume well below the lowest walkable ground, sized at
// start from the ground the player walks on. A player who falls into it is put back at the
// current checkpoint (the level's start before any), a loose resource chunk goes back to its
// pool, a loose piece of a destructible stops until its resource reassembles, and anything else
// that falls is switched off with a warning naming it, so nothing falls for ever. What falls
// beside the volume is found below it by a look every `sweepInterval` seconds.
class LevelFloor : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<LevelFloor>& type);
    static inline engine::Ref<LevelFloor> Instance;

    engine::LayerMask groundLayers;  // designer-set; empty: the layers the player stands on
    float margin = 20;               // designer-set; how far past the ground it reaches, each side
    float depth = 10;                // designer-set; from the lowest ground down to its top
    float thickness = 6;             // designer-set
    float sweepInterval = 1;         // designer-set, seconds

    // The walkable ground it measured, and its own volume; both valid once started.
    const FloorBox& GroundBounds() const { return ground; }
    const FloorBox& Volume() const { return volume; }
    bool Measured() const { return measured; }
    // Times the player has been put back since the level started.
    int PlayerFalls() const { return playerFalls; }

    // Deals with an object that fell (its rigid body's object) at the next update.
    void Catch(engine::SceneObject& fallen);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Measure();
    void Sweep();
    void Handle(engine::SceneObject& fallen);
    void PutPlayerBack(RigidPlayerController& player);
    bool ReturnToPool(engine::SceneObject& fallen, engine::RigidBody* body);
    bool StopDestructiblePiece(engine::SceneObject& fallen, engine::RigidBody* body);

    FloorBox ground;
    FloorBox volume;
    bool measured = false;
    bool startKnown = false;
    engine::vec3 playerStart{0};
    engine::quat playerStartRotation{1, 0, 0, 0};
    int playerFalls = 0;
    double nextSweep = 0;
    std::vector<engine::Ref<engine::SceneObject>> pending;
    std::vector<engine::RigidBody*> bodies;  // the sweep's scratch
};

}  // namespace game
