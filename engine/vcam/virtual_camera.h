#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class DollyTrack;
class SceneObject;

// What the shown camera sees through: read by the render camera, blended by the brain.
struct Lens {
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;

    static void Describe(TypeBuilder<Lens>& type);
    static Lens Lerp(const Lens& a, const Lens& b, float t);
};

// A pose and lens: what a virtual camera asks for, and what the brain shows.
struct CameraState {
    vec3 position{0};
    quat rotation = kIdentityRotation;
    Lens lens;

    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

// Where the camera puts itself.
enum class CameraBody {
    Fixed,         // at its own object's position
    Follow,        // at the follow target plus an offset, damped
    TrackedDolly,  // on a dolly track
};

// Where the camera looks.
enum class CameraAim {
    None,                // its own object's rotation
    LookAt,              // at the look-at target, damped
    SameAsFollowTarget,  // the follow target's rotation
};

enum class FollowSpace {
    World,        // the offset and damping axes are the world's
    TargetLocal,  // they turn with the follow target
};

enum class DollyUnits {
    Normalised,  // 0 = track start, 1 = track end
    Distance,    // world units along the track
};

struct FollowBody {
    vec3 offset{0, 5, -10};
    FollowSpace space = FollowSpace::World;
    // Seconds to close all but 1% of a gap, per axis of the follow space; 0 follows rigidly.
    vec3 damping{1, 1, 1};

    static void Describe(TypeBuilder<FollowBody>& type);
};

struct DollyBody {
    Ref<DollyTrack> track;
    float pathPosition = 0;
    DollyUnits units = DollyUnits::Normalised;
    // Keeps pathPosition on the track point nearest the follow target.
    bool autoDolly = false;
    float damping = 0;  // seconds, as for FollowBody

    static void Describe(TypeBuilder<DollyBody>& type);
};

struct AimSettings {
    vec3 offset{0};      // added to the look-at target's position, world space
    float damping = 0.5f;  // seconds, as for FollowBody

    static void Describe(TypeBuilder<AimSettings>& type);
};

// A camera the brain can show. The enabled one with the highest priority is shown; among equal
// priorities the one enabled or re-prioritised last wins.
class VirtualCamera : public Component {
public:
    static void Describe(TypeBuilder<VirtualCamera>& type);

    Ref<SceneObject> follow;  // designer-set
    Ref<SceneObject> lookAt;  // designer-set
    CameraBody body = CameraBody::Fixed;
    FollowBody followBody;
    DollyBody trackedDolly;
    CameraAim aim = CameraAim::None;
    AimSettings aimSettings;
    Lens lens;

    int Priority() const { return priority; }
    void SetPriority(int value);
    uint64_t ActivationOrder() const { return activationOrder; }

    // The target jumped by `delta` (a teleport): the next evaluation moves with it at once
    // instead of gliding after it. Other targets are ignored.
    void OnTargetObjectWarped(Ref<SceneObject> target, vec3 delta);
    // The next evaluation goes straight to the targets, without damping.
    void ResetDamping() { hasState = false; }

    // The pose and lens computed by the last evaluation.
    const CameraState& State() const { return state; }
    // Evaluates the camera for this frame. The camera system calls it once a frame for every
    // enabled camera; further calls in the same frame change nothing.
    void UpdateState(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum Fault : uint8_t {
        kNoFollowTarget = 1,
        kNoLookAtTarget = 2,
        kNoTrack = 4,
        kBadLens = 8,
        kBadDamping = 16,
    };
    void Warn(Fault fault, const char* what);
    vec3 BodyPosition(float dt, bool snap);
    quat AimRotation(vec3 position, float dt, bool snap);
    Lens CheckedLens();
    float CheckedDamping(float seconds);

    int priority = 10;
    uint64_t activationOrder = 0;
    CameraState state;
    bool hasState = false;
    uint64_t evaluatedFrame = 0;
    // Damping memory: the last desired points and the damped ones.
    vec3 bodyDesired{0}, bodyPosition{0};
    vec3 aimDesired{0}, aimPoint{0};
    quat aimRotation = kIdentityRotation;
    // Warps noticed since the last evaluation.
    vec3 followWarp{0}, lookAtWarp{0};
    bool followWarped = false;
    uint8_t warned = 0;
};

}  // namespace engine
