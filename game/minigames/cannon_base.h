#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"
#include "game/resources/resources_pool.h"

namespace engine {
class ParticleSystem;
class RigidBody;
class VirtualCamera;
}  // namespace engine

namespace game {

class CameraRig;
class InputManager;
class RigidPlayerController;

// What every cannon shares: the player gives up the character and the camera for a view behind
// the barrel, drags (or holds the movement keys) to turn the barrel within its limits, and the
// cannon fires pooled balls from its muzzle. The kinds of cannon differ only in how firing is
// paced; the level wires ControlCannon and LeaveCannon to its triggers and buttons.
class CannonBase : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CannonBase>& type);

    engine::Ref<engine::VirtualCamera> vCam;           // designer-set: the view while seated
    engine::Ref<engine::SceneObject> cannonTransform;  // designer-set: the barrel that turns
    engine::Ref<engine::ParticleSystem> aimVFX;        // designer-set
    // Limits of the barrel's pitch (x) and yaw (y), degrees; a minimum below zero reaches that far
    // below the zero direction (-30 allows down to 330).
    engine::vec3 minRot{-30, -60, 0};  // designer-set
    engine::vec3 maxRot{30, 60, 0};    // designer-set
    float rotSpeed = 90;               // designer-set: degrees for a drag across the whole screen
    float keyboardAimSpeed = 45;       // designer-set: degrees per second on the movement keys
    engine::Ref<engine::SceneObject> shootMuzzle;  // designer-set: its forward is the firing line
    Pool bulletsPool;                              // designer-set: copies of the ball template
    float shotForce = 20;                          // designer-set: impulse given to a ball
    engine::Ref<engine::ParticleSystem> shootVFX;  // designer-set
    const SFXClip* shootSFX = nullptr;             // designer-set
    engine::Event<> OnControlStart;
    engine::Event<> OnControlEnd;
    engine::Event<> OnFire;

    // Takes the player's seat; a call while seated changes nothing.
    void ControlCannon();
    // Gives the character, the input and the camera back; nothing when not seated.
    void LeaveCannon();
    void Shoot();

    bool IsControlled() const { return controlled; }
    // Speed a ball leaves the muzzle with, from the ball template's mass.
    float LaunchSpeed() const;
    engine::SceneObject* Muzzle() const;
    // The camera a seated player returns to.
    engine::VirtualCamera* ReturnCamera() const;

    // A cannon's own view, of any cannon in the world.
    static bool IsCannonCamera(const engine::VirtualCamera* camera);
    // Brings an angle (degrees) into [min, max], taking it the short way round: min may be
    // below zero and the angle may come in [0, 360).
    static float ClampAngle(float angle, float min, float max);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The first steps of taking control: events, camera, the player's character and input.
    void TakeSeat();
    // What each kind of cannon starts once seated, and stops when left.
    virtual void OnSeated() {}
    virtual void OnLeft() {}
    // Hooks of the aiming step, each frame while seated.
    virtual void OnAimPressed() {}
    virtual void AfterAiming() {}
    // The charged cannons turn the barrel in world angles, the snow cannon in local ones.
    virtual bool AimsInWorldAngles() const { return true; }

    engine::RoutineHandle shooting;
    engine::Ref<InputManager> inputManager;
    engine::Ref<RigidPlayerController> playerController;
    engine::Ref<CameraRig> cameraRig;

private:
    void Aim();
    CameraRig* Rig() const;
    RigidPlayerController* Player() const;
    InputManager* Input() const;
    engine::VirtualCamera* CameraToReturnTo(CameraRig& rig) const;

    static inline std::vector<CannonBase*> cannons;

    bool controlled = false;
    engine::Ref<engine::VirtualCamera> prevVCam;
    engine::vec2 prevPointerPosition{0};
    bool dragging = false;
    bool reclaimingView = false;  // a switch away from this cannon's view is on its way
    float ballMass = 1;
    bool warnedNoBullet = false;
};

}  // namespace game
