/*
 * Blows a wall away one area at a time, in the order of wallAreas. OnStart freezes the chunks and
 * hides the markers; each DestroyCurrentArea then hands one area's chunks to the bomb and moves
 * curAreaIndex on, and the last one sets destroyed and raises OnWallDestroy. SetCurAreaTarget
 * shows or hides the current marker in between, and is what brings up the first one.
 */
#include "game/minigames/destructable_wall.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/camera/camera_rig.h"
#include "game/minigames/bomb.h"

namespace game {

void TargetWallArea::Describe(engine::TypeBuilder<TargetWallArea>& type) {
    type.Field("wallChunks", &TargetWallArea::wallChunks).Field("targetIndicator", &TargetWallArea::targetIndicator);
}

void TargetWallArea::SetChunksKinematic(bool kinematic) {
    for (const auto& c : wallChunks)
        if (engine::RigidBody* body = c.Get()) body->SetKinematic(kinematic);
}

void DestructableWall::Describe(engine::TypeBuilder<DestructableWall>& type) {
    type.Field("wallAreas", &DestructableWall::wallAreas)
        .Field("bomb", &DestructableWall::bomb)
        .Event("OnWallDestroy", &DestructableWall::OnWallDestroy)
        .Method("SetCurAreaTarget", &DestructableWall::SetCurAreaTarget)
        .Method("DestroyCurrentArea", &DestructableWall::DestroyCurrentArea);
}

namespace {
void SetMarker(const TargetWallArea& area, bool show) {
    if (engine::SceneObject* m = area.targetIndicator.Get()) m->SetActive(show);
}
}  // namespace

void DestructableWall::OnStart() {
    curAreaIndex = 0;
    for (TargetWallArea& area : wallAreas) {
        // Kinematic bodies ignore gravity and forces, so the stones stay stacked.
        area.SetChunksKinematic(true);
        SetMarker(area, false);
    }
    if (wallAreas.empty()) engine::Log::Warning("DestructableWall on " + sceneObject.Path() + " has no areas.");
    if (!bomb) engine::Log::Warning("DestructableWall on " + sceneObject.Path() + " has no bomb to blast it.");
}

void DestructableWall::SetCurAreaTarget(bool show) {
    if (destroyed || curAreaIndex >= static_cast<int>(wallAreas.size())) return;
    SetMarker(wallAreas[static_cast<size_t>(curAreaIndex)], show);
}

void DestructableWall::DestroyCurrentArea() {
    // A wall already down is not blasted again, nor reported down twice.
    if (wallAreas.empty() || destroyed) return;
    TargetWallArea& area = wallAreas[static_cast<size_t>(curAreaIndex)];
    SetMarker(area, false);
    if (Bomb* b = bomb.Get()) {
        // The marker was just hidden, but its transform still gives the blast point; with no
        // marker the bomb explodes where it stands.
        if (engine::SceneObject* marker = area.targetIndicator.Get())
            b->transform.SetPosition(marker->transform.Position());
        b->Explode(area.wallChunks);
    }
    if (CameraRig* rig = CameraRig::Instance.Get()) rig->ShakeCamera();
    // With three areas the index goes 0, 1, 2; the third call leaves it at 2, still a valid index,
    // and sets destroyed instead.
    if (curAreaIndex + 1 < static_cast<int>(wallAreas.size())) {
        ++curAreaIndex;
        SetMarker(wallAreas[static_cast<size_t>(curAreaIndex)], true);
    } else {
        // Set before the event, so a listener that calls DestroyCurrentArea again returns early.
        destroyed = true;
        OnWallDestroy.Invoke();
    }
}

}  // namespace game
