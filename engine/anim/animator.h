#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class AnimationClip;
struct AnimatedProperty;
struct ClipEvent;

// Plays an AnimatorController on its scene object: keeps the parameters, runs the state
// machine each frame, cross-fades between states and writes the blended pose to the objects
// and component properties the clips name. A disabled animator holds its pose and fires no
// clip events. Unknown parameter and state names are one warning each, never a crash.
class Animator : public Component {
public:
    static void Describe(TypeBuilder<Animator>& type);

    AnimatorController* controller = nullptr;  // designer-set
    float speed = 1;                           // designer-set; scales states and cross-fades

    // The id of a parameter name, for the calls by id (compute it once, on create).
    static int StringToHash(std::string_view name);

    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    void SetInt(std::string_view name, int value);
    void SetInt(int id, int value);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    // A trigger stays set until a transition that tests it fires (or it is reset).
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    int GetInt(std::string_view name) const;
    int GetInt(int id) const;
    // Also reads whether a trigger is set.
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at a normalised time (0 start, 1 end, 1.5 half-way through the second
    // loop), cancelling any cross-fade. The next update shows that pose; the clip events
    // jumped over do not fire. Only layer 0 exists.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    // Empty without a controller.
    const std::string& CurrentStateName() const;
    // Normalised time of the current state, counting loops.
    float NormalizedTime() const;
    bool IsInTransition() const;

    // Swaps the controller: parameters go back to their defaults and the default state plays.
    void SetController(AnimatorController* value);
    // Looks the animated objects and components up again (after the hierarchy changed).
    void Rebind();

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct ParamValue {
        float f = 0;
        int32_t i = 0;  // ints; bools and triggers as 0 or 1
    };
    struct Playback {
        int state = -1;
        double time = 0;  // normalised, counting loops
        double previous = 0;
        bool hold = false;       // after a jump: the next update shows `time` before moving on
        bool inclusive = false;  // just entered: an event exactly at `previous` still fires
    };
    enum class ChannelKind : uint8_t { Position, Rotation, Scale, Active, Property };
    // One animated float of one object, shared by every clip of the controller that drives it.
    struct Channel {
        ChannelKind kind = ChannelKind::Position;
        uint8_t axis = 0;
        int target = -1;
        Ref<Component> component;
        const AnimatedProperty* property = nullptr;
        float rest = 0;  // value while no playing clip drives it
        bool hasRest = false;
        float sum = 0, weight = 0;
    };
    struct Target {
        Ref<SceneObject> object;
        vec3 restPosition{0}, restEuler{0}, restScale{1};
        vec3 position{0}, euler{0}, scale{1};
        uint8_t animated = 0;  // 1 position, 2 rotation, 4 scale
    };
    struct BoundClip {
        const AnimationClip* clip = nullptr;
        std::vector<int> channels;  // per track; -1 when its target is missing
    };
    struct Weighted {
        int clip = -1;
        float weight = 0;
    };
    enum class WarnKind : uint8_t { Parameter, State, Layer, Method, Argument, Controller, Binding };

    bool Prepare() const;
    void Bind();
    int BindClip(const AnimationClip* clip);
    int BindChannel(const AnimationClip& clip, const struct ClipTrack& track);
    ParamValue* Param(int id, AnimatorParameterType type, std::string_view name,
                      bool reading = false) const;
    int Motions(int state, Weighted out[2]) const;
    double StateLength(int state) const;
    void Advance(Playback& p, float dt) const;
    bool FireEvents(Playback& p);
    bool Send(const ClipEvent& event, const AnimationClip& clip);
    void TryTransitions();
    bool Fires(const AnimatorTransition& t) const;
    void Accumulate(const Playback& p, float layerWeight);
    bool ApplyPose();
    bool WarnOnce(WarnKind kind, int key) const;
    std::string Where() const;

    // Registered for calls by name (buttons, clip events, scene bindings).
    void SetTriggerByName(std::string name) { SetTrigger(name); }
    void ResetTriggerByName(std::string name) { ResetTrigger(name); }
    void PlayByName(std::string name) { Play(name); }

    // Parameters and the playing state are set up lazily, since calls may come before OnCreate.
    mutable const AnimatorController* preparedFor = nullptr;
    mutable std::vector<ParamValue> params;
    mutable Playback current;
    Playback source;  // the state faded out of
    mutable bool fading = false;
    float fadeElapsed = 0, fadeDuration = 0;

    const AnimatorController* boundFor = nullptr;
    std::vector<BoundClip> clips;
    std::vector<int> stateFirstMotion, stateMotionCount, motionClips;
    std::vector<Channel> channels;
    std::vector<Target> targets;

    mutable std::vector<std::pair<WarnKind, int>> warned;
};

}  // namespace engine
