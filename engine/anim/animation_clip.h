#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/core/value.h"

namespace engine {

class Component;
class SceneObject;
template <class T>
class TypeBuilder;

// How a track moves from one key to the next.
enum class KeyMode { Smooth, Linear, Constant };

struct ClipKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key (value per second)
    float outTangent = 0;  // slope leaving the key
};

// The keyed float curve of one track: cubic Hermite through the keys with their tangents, or
// straight lines, or steps. Holds its value before the first key and after the last.
class TrackCurve {
public:
    // Keys are sorted by time here; the caller need not.
    void Build(std::vector<ClipKey> keys, KeyMode mode);
    float Evaluate(float time) const;
    const std::vector<ClipKey>& Keys() const { return keys; }
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }

private:
    std::vector<ClipKey> keys;
    KeyMode mode = KeyMode::Smooth;
};

// One animated float: which object (by path from the animator's object, "" for the object
// itself) and which of its properties: "position.x", "rotation.y" (Euler degrees), "scale.z",
// "active", or a registered component property "Type.property".
struct ClipTrack {
    static void Describe(TypeBuilder<ClipTrack>& type);

    std::string path;
    std::string property;
    KeyMode mode = KeyMode::Smooth;
    std::vector<ClipKey> keys;  // as read; `curve` is built from them once the clip has loaded
    TrackCurve curve;
};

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
