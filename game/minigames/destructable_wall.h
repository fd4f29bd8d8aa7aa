#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {
class RigidBody;
}  // namespace engine

namespace game {

class Bomb;

// One part of a wall blown away at a time: its chunks and the marker shown on it while it is
// the next to go.
struct TargetWallArea {
    static void Describe(engine::TypeBuilder<TargetWallArea>& type);

    std::vector<engine::Ref<engine::RigidBody>> wallChunks;  // designer-set
    engine::Ref<engine::SceneObject> targetIndicator;        // designer-set

    void SetChunksKinematic(bool kinematic);
};

// A wall of physical chunks blown away area by area: each DestroyCurrentArea (bound by the
// level, say to a ball hitting the current marker) moves the bomb to the marker, blasts that
// area's chunks, shakes the camera and marks the next area; after the last, OnWallDestroy.
class DestructableWall : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DestructableWall>& type);

    engine::Event<> OnWallDestroy;
    std::vector<TargetWallArea> wallAreas;  // designer-set, in blasting order
    engine::Ref<Bomb> bomb;                 // designer-set

    void SetCurAreaTarget(bool show);
    void DestroyCurrentArea();

    bool IsDestroyed() const { return destroyed; }
    int CurAreaIndex() const { return curAreaIndex; }

protected:
    void OnStart() override;

private:
    bool destroyed = false;
    int curAreaIndex = 0;
};

}  // namespace game
