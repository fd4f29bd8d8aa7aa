#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace game {

class AI_Navigation;
class ProximitySensor;
class RigidPlayerController;

enum class AwarnessState : uint8_t { Idle = 0, Alert = 1 };

// A creature's awareness: calm or alert, and what to do on each change.
struct AI_States {
    static void Describe(engine::TypeBuilder<AI_States>& type);

    engine::Event<> OnAlert;
    engine::Event<> OnIdle;
    AwarnessState currentAwarnessState = AwarnessState::Idle;
    float returnToIdleTime = 0;  // seconds out of the sensor before the creature calms down

    AwarnessState CurrentAwarnessState() const { return currentAwarnessState; }
    float ReturnToIdleTime() const { return returnToIdleTime; }
    // Raises the state's event even when the state does not change.
    void SetCurrentState(AwarnessState state);
};

// A creature's brain: patrols while calm, flees from or follows the player once its sensor
// notices them (and, with `obstaclesBlockSensor`, once it can see them), and calms down again
// `returnToIdleTime` after the player has left the sensor. It also blends the walk animation
// ("Move Blend") towards what the navigation asks for.
class AI_Controller : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<AI_Controller>& type);

    AI_States states;
    engine::Ref<engine::Animator> animator;         // else the first among the children
    engine::Ref<ProximitySensor> proximitySensor;   // else the first among the children
    bool obstaclesBlockSensor = false;
    engine::LayerMask visionLayers;  // what the line of sight can hit: the player and obstacles
    float movementBlendTime = 1;     // seconds per walk-animation blend

    void StartBehavior();
    void StopBehavior();
    // Freezes the creature where it stands (it keeps its wiring); false resumes it.
    void PauseMovement(bool value);
    void StartMovementBlend();
    bool IsPaused() const { return paused; }
    bool IsActive() const { return ctrlActive; }
    AI_Navigation* Navigation() const;
    ProximitySensor* Sensor() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void SetFleeTargetOnSensorEnter(engine::Collider* collider);
    void SetFollowTargetOnSensorEnter(engine::Collider* collider);
    void SetToAlertOnSensorEnter(engine::Collider* collider);
    void SetToAlertOnSensorStay(engine::Collider* collider);
    void SetToIdleOnSensorExit(engine::Collider* collider);
    bool IsPlayerInVision();
    void FindPlayer();

    engine::Routine ReturnToIdle();
    engine::Routine LerpMovementAnimation();

    engine::Ref<AI_Navigation> nav;
    engine::Ref<RigidPlayerController> player;
    engine::RoutineHandle blendRoutine;
    engine::RoutineHandle calmDownRoutine;
    int moveBlendHash = 0;
    int playerLayer = -1;
    bool ctrlActive = false;
    bool paused = false;
    bool warnedNoPlayer = false;
};

}  // namespace game
