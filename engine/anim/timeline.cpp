/*
 * Plays a timeline on a scene object: moves a clock, writes the value of each track to the object
 * or component it names, and calls methods at marked times. Loading sorts the markers and brings
 * them inside the length. The player then binds tracks to objects once per timeline, and each
 * update advances the time, applies the pose and fires the markers passed, in that order. Applied
 * values and marker calls can run other code that disables or destroys the player, so Apply and
 * FireMarkers return false when the update must end at once.
 */
#include "engine/anim/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

namespace {

// The JSON type decides the type of the argument: 2 arrives as an int, 2.0 as a float and null as
// an empty value. Integers are read as 64 bits first so that one such as 3000000000 is reported
// instead of being cut down to 32 bits.
bool ReadArgument(Value& out, const json& j, LoadContext& ctx) {
    if (j.is_null())
        out = {};
    else if (j.is_boolean())
        out = j.get<bool>();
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
    } else if (j.is_string())
        out = j.get<std::string>();
    else {
        ctx.Error("a marker's argument is a whole number, a number or a text");
        return false;
    }
    return true;
}

// Splits a name such as "rotation.y" into kind 1 and axis 1. Bind casts kind to the player's Kind,
// so these numbers must stay in step with that enum. On false the name may still be a component
// property, which Bind tries next.
bool ParseTransformProperty(std::string_view p, uint8_t& kind, uint8_t& axis) {
    if (p == "active") {
        kind = 3;
        axis = 0;
        return true;
    }
    static constexpr std::string_view groups[] = {"position.", "rotation.", "scale."};
    for (uint8_t g = 0; g < 3; ++g) {
        // The size must be the prefix plus one character, so "position.xy" is not taken for an
        // axis.
        if (!p.starts_with(groups[g]) || p.size() != groups[g].size() + 1) continue;
        const char c = p.back();
        if (c < 'x' || c > 'z') return false;
        kind = g;
        axis = static_cast<uint8_t>(c - 'x');
        return true;
    }
    return false;
}

}  // namespace

void TimelineMarker::Describe(TypeBuilder<TimelineMarker>& type) {
    type.Field("time", &TimelineMarker::time)
        .Field("path", &TimelineMarker::path)
        .Field("method", &TimelineMarker::method);
    // Registered by hand because the argument can hold several types, which ReadArgument picks
    // from the JSON.
    type.Info().fields.push_back({"arg", [](void* p, const json& j, LoadContext& ctx) {
                                      return ReadArgument(static_cast<TimelineMarker*>(p)->argument,
                                                          j, ctx);
                                  }});
}

void Timeline::Describe(TypeBuilder<Timeline>& type) {
    type.Field("length", &Timeline::length)
        .Field("tracks", &Timeline::tracks)
        .Field("markers", &Timeline::markers);
}

void Timeline::OnLoaded() {
    float end = PrepareTracks(tracks, path);
    // Runs before the length is worked out, so a dropped marker cannot extend the timeline.
    std::erase_if(markers, [this](const TimelineMarker& m) {
        if (!m.method.empty()) return false;
        Log::Error(path + ": a marker at " + std::to_string(m.time) +
                   " s has no method; it is ignored");
        return true;
    });
    for (const TimelineMarker& m : markers) end = std::max(end, m.time);
    // Written as a negation so that NaN counts as unset along with negative values. The length
    // then becomes the later of the tracks' end and the last marker: tracks ending at 2 and a
    // marker at 3 give 3.
    if (!(length >= 0)) length = end;
    for (TimelineMarker& m : markers) {
        if (m.time >= 0 && m.time <= length) continue;
        Log::Warning(path + ": marker " + m.method + " at " + std::to_string(m.time) +
                     " s lies outside the timeline; it fires at the nearest end");
        m.time = std::clamp(m.time, 0.0f, length);
    }
    // Markers fire in list order, so they must be sorted by time, and after the clamping that may
    // have moved them. Being stable, the sort keeps markers of equal time in their authored order.
    std::stable_sort(
        markers.begin(), markers.end(),
        [](const TimelineMarker& a, const TimelineMarker& b) { return a.time < b.time; });
}

// ---------------------------------------------------------------------------------------------

void TimelinePlayer::Describe(TypeBuilder<TimelinePlayer>& type) {
    type.Field("timeline", &TimelinePlayer::timeline)
        .Field("playOnStart", &TimelinePlayer::playOnStart)
        .Field("speed", &TimelinePlayer::speed)
        .Event("OnFinished", &TimelinePlayer::OnFinished)
        .Method("Play", &TimelinePlayer::Play)
        .Method("Pause", &TimelinePlayer::Pause)
        .Method("Resume", &TimelinePlayer::Resume)
        .Method("Stop", &TimelinePlayer::Stop)
        .Method("SetTime", &TimelinePlayer::SetTime);
}

std::string TimelinePlayer::Where() const {
    return "TimelinePlayer on \"" + sceneObject.Path() +
           "\": " + (timeline ? timeline->path + " " : std::string());
}

float TimelinePlayer::Length() const {
    return timeline ? std::max(timeline->length, 0.0f) : 0.0f;
}

void TimelinePlayer::OnStart() {
    if (playOnStart) Play();
}

// Starts from the beginning even when already playing. The first pose is written right away, while
// markers wait for the next update; justStarted lets those at exactly 0 fire then.
void TimelinePlayer::Play() {
    if (!timeline) {
        Log::Warning(Where() + "has no timeline to play");
        return;
    }
    if (boundFor != timeline) Bind();
    time = 0;
    playing = true;
    finished = false;
    justStarted = true;
    Apply();
}

// Leaves justStarted alone, so a player paused before its first update still fires the markers at
// 0 once resumed.
void TimelinePlayer::Pause() {
    playing = false;
}

// Does nothing after the timeline has run to its end; Play is what clears finished.
void TimelinePlayer::Resume() {
    if (timeline && !finished) playing = true;
}

// Keeps the time and the pose as they are. Unlike Pause it drops justStarted, so a later Resume
// does not fire markers lying exactly at the current time.
void TimelinePlayer::Stop() {
    playing = false;
    justStarted = false;
}

// Shows the pose at a time without firing the markers jumped over, and leaves playing or paused as
// it was. NaN and infinity become 0, and other values are clamped to the timeline.
void TimelinePlayer::SetTime(float seconds) {
    if (!timeline) return;
    if (boundFor != timeline) Bind();
    time = std::clamp(std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0, 0.0,
                      static_cast<double>(Length()));
    // A marker exactly at the new time does not fire either, since the next update counts only
    // what lies after it.
    justStarted = false;
    Apply();
}

// An empty path is the player's own object, a plain path starts below it, and a leading slash
// starts at the scene's roots. "/Room/Door/Handle" looks for a root named "Room" and then for
// "Door/Handle" under it.
SceneObject* TimelinePlayer::Find(const std::string& path) const {
    if (path.empty()) return &sceneObject;
    if (path.front() != '/') return sceneObject.FindChild(path);
    const std::string_view rest = std::string_view(path).substr(1);
    const size_t slash = rest.find('/');
    const std::string_view rootName = rest.substr(0, slash);
    const Scene* scene = sceneObject.GetScene();
    if (!scene) return nullptr;
    for (const auto& root : scene->Roots()) {
        if (root->IsDestroyed() || root->name != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        // Roots may share a name, so a miss here moves on to the next root instead of giving up.
        if (SceneObject* found = root->FindChild(rest.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Resolves the tracks to objects and components, so that Apply does no lookups by name. A track
// that cannot be resolved gets a warning and no channel, and the others still play. Objects added
// later are not picked up until the player binds again.
void TimelinePlayer::Bind() {
    boundFor = timeline;
    targets.clear();
    channels.clear();
    if (!timeline) return;
    for (size_t i = 0; i < timeline->tracks.size(); ++i) {
        const ClipTrack& track = timeline->tracks[i];
        auto fail = [&](const std::string& why) {
            Log::Warning(Where() + "animates \"" + track.property + "\" of \"" + track.path +
                         "\", but " + why + "; that track is left out");
        };
        SceneObject* object = Find(track.path);
        if (!object) {
            fail("there is no such object");
            continue;
        }
        Channel ch;
        // The track's index is stored because skipped tracks make channel and track positions
        // differ.
        ch.track = static_cast<int>(i);
        uint8_t kind = 0;
        if (ParseTransformProperty(track.property, kind, ch.axis)) {
            ch.kind = static_cast<Kind>(kind);
        } else {
            // Split at the first dot: "Lamp.glow.x" is property "glow.x" of component type "Lamp".
            // Without a dot there is no property to look up, and the track fails below.
            const size_t dot = track.property.find('.');
            const std::string_view typeName = std::string_view(track.property).substr(0, dot);
            ch.property = dot == std::string::npos
                              ? nullptr
                              : AnimatedProperties::Find(
                                    typeName, std::string_view(track.property).substr(dot + 1));
            if (!ch.property) {
                fail("that is no animatable property");
                continue;
            }
            Component* c = AnimatedProperties::FindComponent(*object, typeName);
            if (!c) {
                fail("the object has no " + std::string(typeName));
                continue;
            }
            ch.kind = Kind::Property;
            ch.component = c;
        }
        int target = -1;
        // Tracks of one object share a target, so that its x, y and z rotation tracks work on the
        // same set of angles.
        for (size_t t = 0; t < targets.size(); ++t)
            if (targets[t].object.Get() == object) target = static_cast<int>(t);
        if (target < 0) {
            // The angles start from the object's present rotation, and axes without a track keep
            // these values.
            targets.push_back({object, object->transform.LocalEulerAngles()});
            target = static_cast<int>(targets.size()) - 1;
        }
        ch.target = target;
        channels.push_back(ch);
    }
}

// Returns false when a receiver destroyed or switched off this player: playback stops there.
bool TimelinePlayer::Apply() {
    // Setting a value can run code that destroys this player, so the reference is tested before
    // any member is used again.
    Ref<TimelinePlayer> self(this);
    const float t = static_cast<float>(time);
    for (const Channel& ch : channels) {
        Target& target = targets[static_cast<size_t>(ch.target)];
        SceneObject* object = target.object.Get();
        if (!object) continue;
        const float v = timeline->tracks[static_cast<size_t>(ch.track)].Evaluate(t);
        Transform& tr = object->transform;
        switch (ch.kind) {
            case Kind::Position: {
                // Read, changed on one axis and written back, so axes without a track keep what
                // other code gave them.
                vec3 p = tr.LocalPosition();
                p[ch.axis] = v;
                tr.SetLocalPosition(p);
                break;
            }
            case Kind::Rotation:
                // The angles are kept here and not read back from the rotation, because one
                // rotation can be written as several sets of Euler angles and the other axes could
                // jump.
                target.euler[ch.axis] = v;
                tr.SetLocalRotation(EulerToQuat(target.euler));
                break;
            case Kind::Scale: {
                vec3 s = tr.LocalScale();
                s[ch.axis] = v;
                tr.SetLocalScale(s);
                break;
            }
            case Kind::Active:
                // Values from 0.5 up mean active. SetActive is called only on a change, not on
                // every frame.
                if (object->ActiveSelf() != (v >= 0.5f)) object->SetActive(v >= 0.5f);
                break;
            case Kind::Property:
                if (Component* c = ch.component.Get()) ch.property->set(*c, v);
                break;
        }
        if (!self || !IsActiveAndEnabled()) return false;
    }
    return true;
}

// Fires the markers after `from` up to and including `to`. With steps 0 to 0.5 and 0.5 to 1, a
// marker at 0.5 fires in the first step only. The inclusive flag adds those exactly at `from`,
// which the first update after Play needs for markers at 0.
bool TimelinePlayer::FireMarkers(double from, double to, bool inclusive) {
    Ref<TimelinePlayer> self(this);
    for (const TimelineMarker& m : timeline->markers) {
        const double x = m.time;
        if (!((x > from || (inclusive && x == from)) && x <= to)) continue;
        SceneObject* object = Find(m.path);
        bool received = false;
        if (object) {
            // A snapshot of the receivers: a call may add or remove components.
            std::vector<Ref<Component>> receivers;
            for (const auto& c : object->Components())
                if (!c->IsDestroyed() && c->Type().FindMethod(m.method))
                    receivers.emplace_back(c.get());
            for (const Ref<Component>& r : receivers) {
                Component* c = r.Get();
                // An earlier receiver may have destroyed this one since the snapshot was taken.
                if (!c) continue;
                received = true;
                c->Type().FindMethod(m.method)->call(*c, m.argument);
                // A receiver that pauses, stops, disables or destroys the player ends the round,
                // and no further receiver or marker is called.
                if (!self || !playing || !IsActiveAndEnabled()) return false;
            }
        }
        if (!received) {
            // One warning for each path and method pair, so a looping or replayed timeline does
            // not fill the log.
            const std::string key = m.path + "|" + m.method;
            if (std::find(warned.begin(), warned.end(), key) == warned.end()) {
                warned.push_back(key);
                Log::Warning(Where() + "calls " + m.method + " on \"" + m.path + "\", which " +
                             (object ? "no component there has" : "is no object of the scene"));
            }
        }
    }
    return true;
}

void TimelinePlayer::OnUpdate() {
    if (!playing || !timeline) return;
    if (boundFor != timeline) Bind();
    const double from = time;
    const double end = Length();
    // Cut off at the end so that a long frame lands exactly on it: from 1.9 with a step of 0.2 and
    // a length of 2, the time becomes 2 and a marker at 2 still fires. A negative speed counts as
    // 0, so the time never runs backwards here.
    time = std::min(end, time + static_cast<double>(Time::DeltaTime()) * std::max(speed, 0.0f));
    // Copied and cleared before any outside code runs, so that a Play called from a receiver can
    // set the flag again without it being lost.
    const bool inclusive = justStarted;
    justStarted = false;
    // A false result may mean the player no longer exists, so nothing of it may be touched after
    // this.
    if (!Apply()) return;
    if (!FireMarkers(from, time, inclusive)) return;
    if (time >= end) {
        // The state is settled before the event goes out, so a listener can call Play to start
        // over without its changes being overwritten.
        playing = false;
        finished = true;
        OnFinished.Invoke();
    }
}

}  // namespace engine
