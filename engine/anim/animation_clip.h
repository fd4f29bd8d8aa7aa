#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/value.h"
#include "engine/reflect/data_asset.h"

namespace engine {

class Component;
class SceneObject;
template <class T>
class TypeBuilder;

// How a track moves from one key to the next.
enum class KeyMode { Smooth, Linear, Constant };

// One animated float: which object (by path from the animator's object, "" for the object
// itself) and which of its properties: "position.x", "rotation.y" (Euler degrees), "scale.z",
// "active", or a registered component property "Type.property".
struct ClipTrack {
    static void Describe(TypeBuilder<ClipTrack>& type);

    std::string path;
    std::string property;
    // Smooth uses the keys' tangents; Linear and Constant replace them once the clip loads.
    KeyMode mode = KeyMode::Smooth;
    AnimationCurve curve;

    float Evaluate(float time) const { return curve.Evaluate(time); }
};

// Drops the tracks that cannot play, one error line each naming the file at `path`; gives the
// others their tangents by mode; returns the time of the last key (clips and timelines alike).
float PrepareTracks(std::vector<ClipTrack>& tracks, const std::string& path);

// A call made when playback crosses `time`: `method` on every component of the animator's
// object that has it, with the optional argument.
struct ClipEvent {
    static void Describe(TypeBuilder<ClipEvent>& type);

    float time = 0;
    std::string method;
    Value argument;
};

// A data asset ("@data/anim/walk.json"): tracks of keyed floats and timed events.
class AnimationClip : public DataAsset {
public:
    static void Describe(TypeBuilder<AnimationClip>& type);

    float length = -1;  // seconds; taken from the last key or event when not given
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;  // sorted by time once loaded

    void OnLoaded() override;
};

// A float property of a component type that clips may drive as "Type.property". Each module
// registers its own (a UI image its fill amount, a mesh renderer its colour's alpha).
struct AnimatedProperty {
    std::string typeName;
    std::string name;
    std::function<void(Component&, float)> set;
    // Optional: the value an animator restores when the playing clips do not drive it. Without
    // it the property keeps whatever the last clip that drove it left.
    std::function<float(Component&)> get;
};

class AnimatedProperties {
public:
    // Registering a pair again replaces its setter and getter.
    static void Register(std::string typeName, std::string property,
                         std::function<void(Component&, float)> set,
                         std::function<float(Component&)> get = {});
    static const AnimatedProperty* Find(std::string_view typeName, std::string_view property);
    // The first live component on the object whose type (or a base of it) is named `typeName`.
    static Component* FindComponent(const SceneObject& object, std::string_view typeName);
};

}  // namespace engine
