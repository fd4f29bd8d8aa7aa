#pragma once
// The small puzzles: pieces to trigger in a set order, emitters whose rays must reach a
// receiver, and ice tiles that slide the player to their end points.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Collider;
class ParticleSystem;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class CustomTrigger;
class OrderPuzzleManager;
class RigidPlayerController;

// A piece of an order puzzle (a pressure plate, a bell): the level binds Triggered to its
// trigger's event.
class OrderPuzzlePiece : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<OrderPuzzlePiece>& type);

    bool triggerOnce = false;  // designer-set
    engine::Event<> OnPieceTriggered;
    engine::Event<> OnPieceReset;

    void Triggered();
    void ResetPiece();
    void InitializePiece(OrderPuzzleManager* manager);
    bool IsTriggered() const { return triggered; }
    OrderPuzzleManager* GetManager() const { return puzzleManager.Get(); }

private:
    engine::Ref<OrderPuzzleManager> puzzleManager;
    bool triggered = false;
    bool warnedNoManager = false;
};

// Compares the pieces triggered so far with the solution, piece by piece: a wrong one resets
// them all; the whole solution in order solves it.
class OrderPuzzleManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<OrderPuzzleManager>& type);

    std::vector<engine::Ref<OrderPuzzlePiece>> orderedPuzzlePieces;  // designer-set: the solution
    engine::Event<> OnSolved;
    engine::Event<> OnFail;

    void AddPiece(OrderPuzzlePiece* piece);
    // Pieces matched so far in the current attempt.
    int Progress() const { return static_cast<int>(curOrderPieces.size()); }
    bool IsSolved() const { return solved; }

protected:
    void OnStart() override;

private:
    void Fail();

    std::vector<engine::Ref<OrderPuzzlePiece>> curOrderPieces;
    bool solved = false;
    bool warnedEmpty = false;
};

class RayPuzzleShooter;

// Switches on while at least `requiredRaysCount` emitters' rays hit it.
class RayPuzzleReciever : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RayPuzzleReciever>& type);

    int requiredRaysCount = 1;  // designer-set
    engine::Event<> OnSwitchOn;
    engine::Event<> OnSwitchOff;

    void AddCaster(RayPuzzleShooter* shooter);
    void RemoveCaster(RayPuzzleShooter* shooter);
    bool IsOn() const { return isOn; }
    int RayCount() const;

protected:
    void OnUpdate() override;

private:
    std::vector<engine::Ref<RayPuzzleShooter>> shootersList;
    bool isOn = false;
};

// Casts a visible ray forward from its muzzle while on; the receiver it hits counts it.
class RayPuzzleShooter : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RayPuzzleShooter>& type);

    engine::Ref<engine::SceneObject> rayMuzzleTransform;  // designer-set: origin and direction
    float rayDistance = 10;                               // designer-set, metres
    engine::Ref<engine::ParticleSystem> rayVFX;           // designer-set
    // Designer-set, optional: a beam stretched along its local Z to where the ray ends.
    engine::Ref<engine::SceneObject> rayBeam;
    engine::LayerMask hitLayers = engine::LayerMask::Everything();  // designer-set
    bool activeOnStart = false;                           // designer-set
    bool drawGizmos = false;                              // designer-set, editor only

    void SetState(bool value);
    bool IsOn() const { return isOn; }
    RayPuzzleReciever* CurrentReceiver() const { return curRayReciver.Get(); }
    // Where the ray starts and which way it goes.
    engine::vec3 Origin() const;
    engine::vec3 Direction() const;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void LeaveReceiver();
    void ShowBeam(float length);

    engine::Ref<RayPuzzleReciever> curRayReciver;
    bool isOn = false;
};

class SlidePuzzleManager;

// An ice tile: stepping on it glides whatever stepped on, out of the player's hands, to its end
// point.
class SlidePuzzleTrigger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SlidePuzzleTrigger>& type);

    engine::Ref<CustomTrigger> trigger;          // designer-set
    engine::Ref<engine::SceneObject> endPoint;   // designer-set

    void SetTrigger(bool enabled);
    void InitializePiece(SlidePuzzleManager* manager);
    float GetSlideSpeed() const { return slideSpeed; }
    bool IsSliding() const { return IsRunning(sliding); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnTileEntered(engine::Collider* other);
    engine::Routine Sliding(engine::Ref<engine::SceneObject> what);

    float slideSpeed = 0;
    engine::Ref<SlidePuzzleManager> slideManager;
    engine::RoutineHandle sliding;
    bool warnedNoSpeed = false;
};

// Runs one slide at a time over its tiles: while one lasts the tiles are shut and the player is
// not in control.
class SlidePuzzleManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SlidePuzzleManager>& type);

    std::vector<engine::Ref<SlidePuzzleTrigger>> slideTriggers;  // designer-set
    float slideSpeed = 6;                                        // designer-set, m/s
    engine::Ref<engine::ParticleSystem> slidingVFX;              // designer-set

    void SetSliding(bool value);
    bool IsSliding() const { return isSliding; }
    float GetSlideSpeed() const { return slideSpeed; }

protected:
    void OnStart() override;

private:
    engine::Ref<RigidPlayerController> player;
    bool isSliding = false;
};

}  // namespace game
