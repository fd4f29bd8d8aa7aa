/*
 * Stores curves as keys sorted by time and samples them with a binary search, so each value
 * depends on just the two keys around the requested time. The constructor, the factories and the
 * JSON reader put their keys through SetKeys, while AddKey inserts at the sorted position;
 * Evaluate relies on that order and does not check it. The readers work on copies and assign at
 * the end, which is how a failed read leaves the destination as it was.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/reflect/load_context.h"

namespace engine {

void Keyframe::Describe(TypeBuilder<Keyframe>& type) {
    type.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
}

void AnimationCurve::Describe(TypeBuilder<AnimationCurve>& type) {
    type.Field("keys", &AnimationCurve::keys);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
    const float span = timeEnd - timeStart;
    // Points (0, 0) and (2, 10) give slope 5 on both keys. Equal times give slope 0 instead of a
    // division by zero, and the two keys then form a jump.
    const float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
    return AnimationCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> newKeys) {
    // Stable, so keys sharing a time keep their listed order and make a jump.
    std::stable_sort(newKeys.begin(), newKeys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys = std::move(newKeys);
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // upper_bound places the key after those already at its time, so the newest one becomes the
    // value playback leaves the jump with.
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    // NaN must be caught before the search: it compares false with every key, so upper_bound would
    // return end() and the dereference below would run past the keys.
    if (std::isnan(time) || time >= keys.back().time) return keys.back().value;
    if (time <= keys.front().time) return keys.front().value;

    // First key after `time`: the segment [k0, k1) has k1.time > time >= k0.time, so its span
    // is never zero even when keys share a time.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float span = k1.time - k0.time;
    const float s = (time - k0.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The weights blend the end values and slopes, with s running from 0 to 1. Slopes are per unit
    // of time, hence the factor span. With flat keys (0, 0) and (2, 10), time 0.5 gives s = 0.25,
    // h01 = 0.15625 and a value of 1.5625.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    const float v = h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value +
                    h11 * span * k1.inTangent;
    return std::isfinite(v) ? v : k0.value;
}

namespace detail {

template <>
bool ReadField<Keyframe>(Keyframe& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_object()) {
        Keyframe key = out;
        if (!ReadRecord(&key, TypeOf<Keyframe>(), j, ctx)) return false;
        out = key;
        return true;
    }
    if (!j.is_array() || (j.size() != 2 && j.size() != 4)) {
        ctx.Error("expected a key [time, value] or [time, value, inTangent, outTangent]");
        return false;
    }
    // The short form leaves the last two entries at zero, which makes its tangents flat.
    float n[4] = {};
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(n[i], j[i], ctx)) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

template <>
bool ReadField<AnimationCurve>(AnimationCurve& out, const nlohmann::json& j, LoadContext& ctx) {
    AnimationCurve curve = out;
    if (!ReadRecord(&curve, TypeOf<AnimationCurve>(), j, ctx)) return false;
    // Reading the record fills the keys through the described field, in file order, so they are
    // sorted here before the curve is handed out.
    curve.SetKeys(curve.Keys());
    out = std::move(curve);
    return true;
}

}  // namespace detail

}  // namespace engine
