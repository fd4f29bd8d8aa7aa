#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
}

namespace game {

// A general shaker for an object placed under a camera. Shakes may overlap; however many run,
// the object always comes back to the one rest position it had before the first began.
class CameraShake : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CameraShake>& type);
    static inline engine::Ref<CameraShake> Instance;

    engine::Ref<engine::SceneObject> cam;  // designer-set
    float cameraShakeStrength = 0.4f;      // designer-set
    float cameraShakeDuration = 0.15f;     // designer-set, seconds

    void ShakeCamera(float duration, float strength);
    // Events call it by name with the designer's duration and strength.
    void ShakeCameraDefault() { ShakeCamera(0, 0); }
    int RunningShakes() const { return running; }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnDisable() override;

private:
    engine::Routine Shaking(float duration, float strength);
    engine::vec3 rest{0};
    int running = 0;
};

}  // namespace game
