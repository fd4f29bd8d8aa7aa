/*
 * Recognises a fallen body as a ball, bone, wall stone or bomb target and takes it out of play. A
 * ball is known by its component; the others are found by searching the lists of the skeletons,
 * walls and bombs in the world at the moment of the fall.
 */
#include "game/minigames/fallen_pieces.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/creatures/skeleton_target.h"
#include "game/minigames/bomb.h"
#include "game/minigames/cannon_bullet.h"
#include "game/minigames/destructable_wall.h"

namespace game {

namespace {

template <class List>
bool Lists(const List& bodies, const engine::RigidBody* body) {
    for (const auto& b : bodies)
        if (b.Get() == body) return true;
    return false;
}

bool IsCannonPiece(engine::World& world, const engine::RigidBody* body) {
    std::vector<SkeletonTarget*> skeletons;
    world.FindAllOfType(skeletons, true);
    for (const SkeletonTarget* s : skeletons)
        if (Lists(s->bones, body)) return true;
    std::vector<DestructableWall*> walls;
    world.FindAllOfType(walls, true);
    for (const DestructableWall* w : walls)
        for (const TargetWallArea& area : w->wallAreas)
            if (Lists(area.wallChunks, body)) return true;
    std::vector<Bomb*> bombs;
    world.FindAllOfType(bombs, true);
    for (const Bomb* b : bombs)
        if (Lists(b->targets, body)) return true;
    return false;
}

}  // namespace

bool CatchFallenCannonPiece(engine::SceneObject& fallen, engine::RigidBody* body) {
    if (auto* ball = fallen.GetComponent<CannonBullet>()) {
        ball->ReleaseBullet();
        return true;
    }
    // A null body must be turned away before the search: Lists compares pointers, so null would
    // match an emptied reference.
    if (!body || !IsCannonPiece(fallen.GetWorld(), body)) return false;
    // Motion is cleared before the body turns kinematic, so no old speed is left in it.
    body->SetVelocity(engine::vec3(0));
    body->SetAngularVelocity(engine::vec3(0));
    body->SetKinematic(true);
    return true;
}

}  // namespace game
