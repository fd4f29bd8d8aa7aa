/*
 * Loads animation clips from JSON and keeps the table of component properties that can be
 * animated. The Describe methods tell the type registry how to fill each field, with hand-written
 * readers where a plain field isn't enough. OnLoaded then tidies the filled clip: it drops
 * unusable tracks and events, works out the length and sorts the events. The property table is
 * shared by the whole process and is looked up by type and property name.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

namespace {

// A bad key drops only itself, so the rest of the track still plays.
bool ReadKeys(AnimationCurve& curve, const json& j, LoadContext& ctx) {
    // A value that isn't a list leaves the curve untouched. Otherwise the good keys are stored
    // even when the result is false: with three keys and a bad second one, the curve gets two.
    if (!j.is_array()) {
        ctx.Error("expected a list of keys");
        return false;
    }
    std::vector<Keyframe> keys;
    bool ok = true;
    // The field name is extended for each key so that errors point at, say, keys[2], then put back
    // so that later errors don't carry the index.
    const std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        Keyframe k;
        if (detail::ReadField(k, j[i], ctx)) keys.push_back(k);
        else ok = false;
    }
    ctx.field = field;
    curve.SetKeys(std::move(keys));
    return ok;
}

// Straight segments get both tangents on the segment's slope; steps get tangents that are not
// finite, which the curve reads as "hold the first key of the segment".
void ApplyMode(AnimationCurve& curve, KeyMode mode) {
    if (mode == KeyMode::Smooth) return;
    std::vector<Keyframe> keys = curve.Keys();
    const float step = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < keys.size(); ++i) {
        auto slope = [&](size_t a, size_t b) {
            // Two keys at the same time would divide by zero, so their slope is taken as 0.
            const float span = keys[b].time - keys[a].time;
            return span > 0 ? (keys[b].value - keys[a].value) / span : 0.0f;
        };
        // For keys (0, 0), (2, 4) and (3, 1), the middle one gets an incoming slope of 2 and an
        // outgoing slope of -3. The outer sides of the first and last keys have no segment and get
        // 0.
        keys[i].inTangent = mode == KeyMode::Constant ? step : i > 0 ? slope(i - 1, i) : 0.0f;
        keys[i].outTangent = mode == KeyMode::Constant ? step : i + 1 < keys.size() ? slope(i, i + 1) : 0.0f;
    }
    curve.SetKeys(std::move(keys));
}

// The JSON type picks the stored type: 3 becomes a whole number, 3.0 a float and null an empty
// value. Whole numbers are tested first because is_number accepts them too.
bool ReadArgument(Value& out, const json& j, LoadContext& ctx) {
    if (j.is_null()) out = {};
    else if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) {
        const int64_t v = j.get<int64_t>();
        // The value is read as 64 bits so that one such as 3000000000 is rejected, not wrapped
        // when narrowed.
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

// Writes the result only once it is valid. Since negative input is refused, a negative length
// found in OnLoaded means that none was read.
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

// Entries are held by pointer so that those handed out by Find stay valid when the vector grows.
struct PropertyTable {
    std::vector<std::unique_ptr<AnimatedProperty>> items;
};
// The table is built on first use, so it is ready even for registrations made during static
// initialization.
PropertyTable& Properties() {
    static PropertyTable table;
    return table;
}

}  // namespace

void ClipTrack::Describe(TypeBuilder<ClipTrack>& type) {
    RegisterEnum<KeyMode>({{"Smooth", KeyMode::Smooth},
                           {"Linear", KeyMode::Linear},
                           {"Constant", KeyMode::Constant},
                           {"smooth", KeyMode::Smooth},
                           {"linear", KeyMode::Linear},
                           {"constant", KeyMode::Constant}});
    type.Field("path", &ClipTrack::path)
        .Field("property", &ClipTrack::property)
        .Field("mode", &ClipTrack::mode);
    // Added by hand because the "keys" list is read into the curve through ReadKeys, which keeps
    // the good keys of a partly bad list.
    type.Info().fields.push_back({"keys", [](void* p, const json& j, LoadContext& ctx) {
                                      return ReadKeys(static_cast<ClipTrack*>(p)->curve, j, ctx);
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

// Removes tracks that can't play, applies each remaining track's key mode and returns the latest
// last-key time, or 0 when no track is left. The index moves on only when a track is kept, because
// erasing brings the next one into the same place.
float PrepareTracks(std::vector<ClipTrack>& tracks, const std::string& path) {
    float end = 0;
    for (size_t i = 0; i < tracks.size();) {
        ClipTrack& t = tracks[i];
        const char* fault = t.property.empty() ? "has no property"
                            : t.curve.Empty()  ? "has no keys"
                                               : nullptr;
        if (fault) {
            Log::Error(path + ": tracks[" + std::to_string(i) + "] " + fault + "; it is ignored");
            tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ApplyMode(t.curve, t.mode);
        // back() needs at least one key, which the check above guarantees.
        end = std::max(end, t.curve.Keys().back().time);
        ++i;
    }
    return end;
}

void AnimationClip::OnLoaded() {
    float end = PrepareTracks(tracks, path);
    // Done before the length is worked out, so that a dropped event can't stretch the clip.
    std::erase_if(events, [this](const ClipEvent& e) {
        if (!e.method.empty()) return false;
        Log::Error(path + ": an event at " + std::to_string(e.time) + " s has no method; it is ignored");
        return true;
    });
    for (const ClipEvent& e : events) end = std::max(end, e.time);
    // With tracks ending at 1.5 and an event at 2, a clip without a length gets 2. With a length
    // of 1 it keeps 1, and the event is moved to 1 below.
    if (length < 0) length = end;
    for (ClipEvent& e : events) {
        if (e.time >= 0 && e.time <= length) continue;
        Log::Warning(path + ": event " + e.method + " at " + std::to_string(e.time) +
                     " s lies outside the clip; it fires at the nearest end");
        e.time = std::clamp(e.time, 0.0f, length);
    }
    // Sorting follows the clamping, and being stable it leaves events that share a time, including
    // those moved to the same end, in file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    if (loop && length <= 0) {
        Log::Warning(path + ": a clip of no length cannot loop; it plays once");
        loop = false;
    }
}

// Registering a pair again replaces its functions within the existing entry, so a pointer obtained
// earlier from Find stays valid and uses the new ones.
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

// Returns the first live component whose type, or a base of it, has the given name, so naming a
// base class also finds derived components. The result is null when none matches.
Component* AnimatedProperties::FindComponent(const SceneObject& object, std::string_view typeName) {
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        for (const RuntimeType* t = &c->Type(); t; t = t->base)
            if (t->name == typeName) return c.get();
    }
    return nullptr;
}

}  // namespace engine
