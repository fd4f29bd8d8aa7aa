#pragma once
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/reflect/type_registry.h"

namespace engine {

// One key of a curve: the value at a time and the slopes arriving at and leaving it.
struct Keyframe {
    static void Describe(TypeBuilder<Keyframe>& type);

    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A designer-drawn curve: cubic Hermite segments between keys, held flat before the first key
// and after the last.
//
// In data files: { "keys": [ [time, value, inTangent, outTangent], ... ] }. A key may also be
// [time, value] (flat tangents) or { "time": 0, "value": 0, "inTangent": 0, "outTangent": 0 }.
// Keys may be listed in any order; two keys at one time make a jump.
class AnimationCurve {
public:
    static void Describe(TypeBuilder<AnimationCurve>& type);

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line between two points (slopes set so the Hermite segment stays straight).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // An empty curve gives 0; a NaN time gives the last key's value. A segment whose tangents
    // are not finite holds its first key's value, so the result is always finite.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return keys; }
    void SetKeys(std::vector<Keyframe> newKeys);
    void AddKey(const Keyframe& key);
    bool Empty() const { return keys.empty(); }

private:
    std::vector<Keyframe> keys;  // kept sorted by time
};

namespace detail {
// Keys read from the short list forms; curves come out sorted and a bad key leaves the
// curve as it was.
template <>
bool ReadField<Keyframe>(Keyframe& out, const nlohmann::json& j, LoadContext& ctx);
template <>
bool ReadField<AnimationCurve>(AnimationCurve& out, const nlohmann::json& j, LoadContext& ctx);
}  // namespace detail

}  // namespace engine
