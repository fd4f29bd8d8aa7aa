#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

namespace {

const bool keyModeNames = RegisterEnum<KeyMode>({{"Smooth", KeyMode::Smooth},
                                                 {"Linear", KeyMode::Linear},
                                                 {"Constant", KeyMode::Constant},
                                                 {"smooth", KeyMode::Smooth},
                                                 {"linear", KeyMode::Linear},
                                                 {"constant", KeyMode::Constant}});

bool ReadKey(ClipKey& key, const json& j, LoadContext& ctx) {
    if (j.is_array() && (j.size() == 2 || j.size() == 4)) {
        float v[4] = {};
        for (size_t i = 0; i < j.size(); ++i)
            if (!detail::ReadFloat(v[i], j[i], ctx)) return false;
        key = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (j.is_object()) {
        ClipKey k;
        for (const auto& [name, value] : j.items()) {
            float* target = name == "time"         ? &k.time
                            : name == "value"      ? &k.value
                            : name == "inTangent"  ? &k.inTangent
                            : name == "outTangent" ? &k.outTangent
                                                   : nullptr;
            if (!target) {
                ctx.Error("unknown key field \"" + name + "\"");
                return false;
            }
            if (!detail::ReadFloat(*target, value, ctx)) return false;
        }
        key = k;
        return true;
    }
    ctx.Error("a key is [time, value], [time, value, inTangent, outTangent] or an object");
    return false;
}

// A bad key drops only itself, so the rest of the track still plays.
bool ReadKeys(std::vector<ClipKey>& keys, const json& j, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error("expected a list of keys");
        return false;
    }
    keys.clear();
    bool ok = true;
    const std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        ClipKey k;
        if (ReadKey(k, j[i], ctx)) keys.push_back(k);
        else ok = false;
    }
    ctx.field = field;
    return ok;
}

bool ReadArgument(Value& out, const json& j, LoadContext& ctx) {
    if (j.is_null()) out = {};
    else if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            ctx.Error("argument out of range");
            return false;
        }
        out = static_cast<int32_t>(v);
    } else if (j.is_number()) {
        float f = 0;
        if (!detail::ReadFloat(f, j, ctx)) return false;
        out = f;
    } else if (j.is_string()) out = j.get<std::string>();
    else {
        ctx.Error("an event argument is a whole number, a number or a text");
        return false;
    }
    return true;
}

bool ReadLength(float& out, const json& j, LoadContext& ctx) {
    float v = 0;
    if (!detail::ReadFloat(v, j, ctx)) return false;
    if (v < 0) {
        ctx.Error("length must not be negative");
        return false;
    }
    out = v;
    return true;
}

float Hermite(const ClipKey& a, const ClipKey& b, float t) {
    const float span = b.time - a.time;
    const float s = (t - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

struct PropertyTable {
    std::vector<std::unique_ptr<AnimatedProperty>> items;
};
PropertyTable& Properties() {
    static PropertyTable table;
    return table;
}

}  // namespace

void TrackCurve::Build(std::vector<ClipKey> k, KeyMode m) {
    keys = std::move(k);
    mode = m;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
}

float TrackCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key after `time`; the one before it starts the segment.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& b = *next;
    const ClipKey& a = *(next - 1);
    if (mode == KeyMode::Constant || b.time <= a.time) return a.value;
    if (mode == KeyMode::Linear) return a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time);
    return Hermite(a, b, time);
}

void ClipTrack::Describe(TypeBuilder<ClipTrack>& type) {
    type.Field("path", &ClipTrack::path)
        .Field("property", &ClipTrack::property)
        .Field("mode", &ClipTrack::mode);
    type.Info().fields.push_back({"keys", [](void* p, const json& j, LoadContext& ctx) {
                                      return ReadKeys(static_cast<ClipTrack*>(p)->keys, j, ctx);
                                  }});
}

void ClipEvent::Describe(TypeBuilder<ClipEvent>& type) {
    type.Field("time", &ClipEvent::time).Field("method", &ClipEvent::method);
    type.Info().fields.push_back({"arg", [](void* p, const json& j, LoadContext& ctx) {
                                      return ReadArgument(static_cast<ClipEvent*>(p)->argument, j, ctx);
                                  }});
}

void AnimationClip::Describe(TypeBuilder<AnimationClip>& type) {
    type.Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Field("events", &AnimationClip::events);
    type.Info().fields.push_back({"length", [](void* p, const json& j, LoadContext& ctx) {
                                      return ReadLength(static_cast<AnimationClip*>(p)->length, j, ctx);
                                  }});
}

void AnimationClip::OnLoaded() {
    float end = 0;
    for (size_t i = 0; i < tracks.size();) {
        ClipTrack& t = tracks[i];
        const char* fault = t.property.empty() ? "has no property"
                            : t.keys.empty()   ? "has no keys"
                                               : nullptr;
        if (fault) {
            Log::Error(path + ": tracks[" + std::to_string(i) + "] " + fault + "; it is ignored");
            tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        t.curve.Build(t.keys, t.mode);
        end = std::max(end, t.curve.EndTime());
        ++i;
    }
    std::erase_if(events, [this](const ClipEvent& e) {
        if (!e.method.empty()) return false;
        Log::Error(path + ": an event at " + std::to_string(e.time) + " s has no method; it is ignored");
        return true;
    });
    for (const ClipEvent& e : events) end = std::max(end, e.time);
    if (length < 0) length = end;
    for (ClipEvent& e : events) {
        if (e.time >= 0 && e.time <= length) continue;
        Log::Warning(path + ": event " + e.method + " at " + std::to_string(e.time) +
                     " s lies outside the clip; it fires at the nearest end");
        e.time = std::clamp(e.time, 0.0f, length);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    if (loop && length <= 0) {
        Log::Warning(path + ": a clip of no length cannot loop; it plays once");
        loop = false;
    }
}

void AnimatedProperties::Register(std::string typeName, std::string property,
                                  std::function<void(Component&, float)> set,
                                  std::function<float(Component&)> get) {
    auto& items = Properties().items;
    for (auto& p : items)
        if (p->typeName == typeName && p->name == property) {
            p->set = std::move(set);
            p->get = std::move(get);
            return;
        }
    items.push_back(std::make_unique<AnimatedProperty>(
        AnimatedProperty{std::move(typeName), std::move(property), std::move(set), std::move(get)}));
}

const AnimatedProperty* AnimatedProperties::Find(std::string_view typeName, std::string_view property) {
    for (const auto& p : Properties().items)
        if (p->typeName == typeName && p->name == property) return p.get();
    return nullptr;
}

Component* AnimatedProperties::FindComponent(const SceneObject& object, std::string_view typeName) {
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        for (const TypeInfo* t = &c->Type(); t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

VV_REGISTER_TYPE(ClipTrack)
VV_REGISTER_TYPE(ClipEvent)
VV_REGISTER_TYPE(AnimationClip)

}  // namespace engine
