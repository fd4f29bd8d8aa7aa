#pragma once

namespace engine {
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

// What the level's floor does with a piece of the cannon games that fell off the level: a ball
// goes back to its pool, a skeleton's bone or a wall's stone is held where it is (the skeleton
// gathers its bones again when shown, the bomb shrinks its stones away). False for anything else.
bool CatchFallenCannonPiece(engine::SceneObject& fallen, engine::RigidBody* body);

}  // namespace game
