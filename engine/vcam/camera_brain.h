#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/vcam/impulse_source.h"
#include "engine/vcam/virtual_camera.h"

namespace engine {

// How the shown camera moves from one virtual camera to the next. The numbers are stable: game
// code and data files pass them as integers.
enum class BlendStyle {
    Cut = 0,        // at once
    EaseInOut = 1,  // leaves and settles gently
    EaseIn = 2,     // leaves gently, arrives at full speed
    EaseOut = 3,    // leaves at full speed, settles gently
    HardIn = 4,     // leaves very gently, arrives sharply
    HardOut = 5,    // leaves sharply, settles very gently
    Linear = 6,
};

// Share of the way from the old camera to the new one at fraction t (0..1) of the blend.
float BlendWeight(BlendStyle style, float t);

struct BlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2.0f;  // seconds

    static void Describe(TypeBuilder<BlendDefinition>& type);
};

// Sits on the game camera's object. After the late update it shows the best virtual camera,
// blending with the default blend when that changes, adds impulse shakes, and writes the result
// into its own transform. The render camera reads the lens from CurrentLens().
class CameraBrain : public Component {
public:
    static void Describe(TypeBuilder<CameraBrain>& type);

    // Used for each change of camera; a blend already running keeps the definition it started with.
    BlendDefinition defaultBlend;  // designer-set
    float impulseGain = 1.0f;      // designer-set: scales the shakes this camera receives
    // The new live camera and the one before it (either may be empty).
    Event<VirtualCamera*, VirtualCamera*> OnCameraActivated;

    void SetDefaultBlendStyle(int style);
    void SetDefaultBlendTime(float seconds);

    VirtualCamera* ActiveVirtualCamera() const { return active.Get(); }
    bool IsBlending() const { return blending; }
    // The pose written to the transform this frame, shake included.
    const CameraState& CurrentState() const { return shown; }
    const Lens& CurrentLens() const { return shown.lens; }

    // One frame of the brain; the camera system calls it after the late update.
    void Drive(float dt, VirtualCamera* best, const ImpulseSignal& shake);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartBlend(VirtualCamera* previous);

    Ref<VirtualCamera> active;
    bool hasPose = false;
    CameraState unshaken;  // the blended pose before the shake
    CameraState shown;
    // The running blend.
    bool blending = false;
    BlendStyle blendStyle = BlendStyle::Cut;
    float blendTime = 0;
    double blendElapsed = 0;
    CameraState blendFrom;
    Ref<VirtualCamera> blendFromCamera;  // empty when blending from a frozen pose
    bool warnedBlend = false;
};

// Drives the virtual cameras, brains and impulses of one world after its late update. Created
// on demand by the first camera component of a world and kept for the rest of the run, so a
// world never holds a stale pointer to it.
class CameraBrainSystem : public WorldSystem {
public:
    static CameraBrainSystem& For(World& world);

    void AddCamera(VirtualCamera* camera);
    void RemoveCamera(VirtualCamera* camera);
    void AddBrain(CameraBrain* brain);
    void RemoveBrain(CameraBrain* brain);
    void AddImpulse(const CameraImpulse& impulse);
    size_t LiveImpulseCount() const { return impulses.size(); }

    // The enabled camera with the highest priority; ties go to the newest activation.
    VirtualCamera* BestCamera() const;

    void AfterLateUpdate(float dt) override;

private:
    template <class T>
    void RemoveFrom(std::vector<T*>& list, T* item);

    std::vector<VirtualCamera*> cameras;
    std::vector<CameraBrain*> brains;
    std::vector<CameraImpulse> impulses;
    bool driving = false;
};

}  // namespace engine
