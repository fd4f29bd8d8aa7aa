/*
 * Runs a controller's state machine on a scene object and writes the blended pose of its clips.
 * Prepare resets parameters and playback when the controller pointer changes, and Bind turns the
 * states' clips into index tables over shared channels and targets. Each update then moves the
 * clocks, fires the current state's events, may take a transition, and applies the pose, in that
 * order. Clocks count clip lengths rather than seconds, so 2.5 is halfway through the third loop.
 * Event receivers and property setters can destroy the animator mid-update, which is why those
 * steps report whether to go on.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace engine {

namespace {

// Shortest state length the clock divides by, so a clip of no length cannot stall the clock.
constexpr double kMinLength = 1e-3;
// A frame that spans more loops than this fires the events of the last ones only.
constexpr double kMaxLoopsPerFrame = 100;

const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

// Accepts "active" or a group name followed by exactly one axis letter: "rotation.y" gives kind 1,
// axis 1. BindChannel casts kind straight to ChannelKind, so the numbers here and the order of
// that enum must change together. On false, the caller tries the name as a component property.
bool ParseTransformProperty(std::string_view p, uint8_t& kind, uint8_t& axis) {
    if (p == "active") {
        kind = 3;
        axis = 0;
        return true;
    }
    static constexpr std::string_view groups[] = {"position.", "rotation.", "scale."};
    for (uint8_t g = 0; g < 3; ++g) {
        if (!p.starts_with(groups[g]) || p.size() != groups[g].size() + 1) continue;
        const char c = p.back();
        if (c < 'x' || c > 'z') return false;
        kind = g;
        axis = static_cast<uint8_t>(c - 'x');
        return true;
    }
    return false;
}

// Numbers convert among themselves; a text only reaches a text parameter and back.
bool ArgumentFits(ArgKind kind, const Value& v) {
    // An event without an argument fits every parameter kind, and a method without a parameter
    // accepts whatever the event carries.
    if (std::holds_alternative<std::monostate>(v) || kind == ArgKind::None) return true;
    const bool text = std::holds_alternative<std::string>(v);
    switch (kind) {
        case ArgKind::Bool:
        case ArgKind::Int:
        case ArgKind::Float: return !text;
        case ArgKind::Text: return text;
        default: return false;
    }
}

double ClipTime(const AnimationClip& clip, double normalized) {
    const double n = clip.loop ? normalized - std::floor(normalized) : std::clamp(normalized, 0.0, 1.0);
    return n * clip.length;
}

}  // namespace

void Animator::Describe(TypeBuilder<Animator>& type) {
    type.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", &Animator::SetTriggerByName)
        .Method("ResetTrigger", &Animator::ResetTriggerByName)
        .Method("Play", &Animator::PlayByName);
}

// This is the 32-bit FNV-1a hash, relying on unsigned wraparound. The cast to uint8_t keeps bytes
// above 127 from being sign-extended, so ids agree across platforms. The result may be negative,
// so an id's sign says nothing about its validity.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

std::string Animator::Where() const { return "Animator on \"" + sceneObject.Path() + "\": "; }

// Remembers each kind and key pair for this animator, so a fault repeated every frame is logged
// once. The kind is part of the match because hashes and plain numbers such as a layer index share
// the key. Rebinding does not clear the list.
bool Animator::WarnOnce(WarnKind kind, int key) const {
    for (const auto& w : warned)
        if (w.first == kind && w.second == key) return false;
    warned.emplace_back(kind, key);
    return true;
}

// Runs lazily from the setters and getters as well as from updates, so parameters can be set
// before the first update. A changed controller discards the earlier parameter values and restarts
// at the default state. Returns false when there is no controller or no current state, and callers
// must not index states or parameters then.
bool Animator::Prepare() const {
    if (preparedFor != controller) {
        preparedFor = controller;
        params.assign(controller ? controller->parameters.size() : 0, ParamValue{});
        for (size_t i = 0; i < params.size(); ++i) {
            const AnimatorParameter& p = controller->parameters[i];
            params[i].f = p.defaultValue;
            // Triggers start unset whatever their default says, bools become 0 or 1, and ints are
            // rounded: 2.6 becomes 3.
            params[i].i = p.type == AnimatorParameterType::Trigger ? 0
                          : p.type == AnimatorParameterType::Bool ? (p.defaultValue != 0)
                                                                  : static_cast<int32_t>(std::lround(p.defaultValue));
        }
        current = Playback{};
        fading = false;
        if (controller && controller->defaultStateIndex >= 0)
            current = {controller->defaultStateIndex, 0, 0, true, true};
    }
    return controller && current.state >= 0;
}

// ---- parameters ----

Animator::ParamValue* Animator::Param(int id, AnimatorParameterType type, std::string_view name,
                                      bool reading) const {
    // The shared lookup behind the setters and getters. A null result means the fault has been
    // logged, once, and the caller ignores the write or returns zero or false. The name is used
    // just for the message, as an id alone cannot be turned back into text. The pointer goes into
    // params, so it must not be kept across a controller change.
    if (!Prepare()) {
        if (WarnOnce(WarnKind::Controller, 0)) Log::Warning(Where() + "has no controller with states");
        return nullptr;
    }
    const int index = controller->FindParameter(id);
    if (index < 0) {
        if (WarnOnce(WarnKind::Parameter, id))
            Log::Warning(Where() + "unknown parameter " +
                         (name.empty() ? "id " + std::to_string(id) : "\"" + std::string(name) + "\""));
        return nullptr;
    }
    const AnimatorParameter& p = controller->parameters[static_cast<size_t>(index)];
    // Reading a trigger as a bool is allowed; every other mismatch is an authoring fault.
    const bool fits = p.type == type ||
                      (reading && type == AnimatorParameterType::Bool && p.type == AnimatorParameterType::Trigger);
    if (!fits) {
        if (WarnOnce(WarnKind::Parameter, id))
            Log::Warning(Where() + "parameter \"" + p.name + "\" is a " + ParameterTypeName(p.type) + ", not a " +
                         ParameterTypeName(type));
        return nullptr;
    }
    return &params[static_cast<size_t>(index)];
}

void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = Param(StringToHash(name), AnimatorParameterType::Float, name)) p->f = value;
}
void Animator::SetFloat(int id, float value) {
    if (auto* p = Param(id, AnimatorParameterType::Float, {})) p->f = value;
}
void Animator::SetInt(std::string_view name, int value) {
    if (auto* p = Param(StringToHash(name), AnimatorParameterType::Int, name)) p->i = value;
}
void Animator::SetInt(int id, int value) {
    if (auto* p = Param(id, AnimatorParameterType::Int, {})) p->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = Param(StringToHash(name), AnimatorParameterType::Bool, name)) p->i = value;
}
void Animator::SetBool(int id, bool value) {
    if (auto* p = Param(id, AnimatorParameterType::Bool, {})) p->i = value;
}
void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition that tests it is taken, ResetTrigger clears it, or
    // a new controller resets the parameters.
    if (auto* p = Param(StringToHash(name), AnimatorParameterType::Trigger, name)) p->i = 1;
}
void Animator::SetTrigger(int id) {
    if (auto* p = Param(id, AnimatorParameterType::Trigger, {})) p->i = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = Param(StringToHash(name), AnimatorParameterType::Trigger, name)) p->i = 0;
}
void Animator::ResetTrigger(int id) {
    if (auto* p = Param(id, AnimatorParameterType::Trigger, {})) p->i = 0;
}
float Animator::GetFloat(std::string_view name) const {
    const auto* p = Param(StringToHash(name), AnimatorParameterType::Float, name);
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) const {
    const auto* p = Param(id, AnimatorParameterType::Float, {});
    return p ? p->f : 0.0f;
}
int Animator::GetInt(std::string_view name) const {
    const auto* p = Param(StringToHash(name), AnimatorParameterType::Int, name);
    return p ? p->i : 0;
}
int Animator::GetInt(int id) const {
    const auto* p = Param(id, AnimatorParameterType::Int, {});
    return p ? p->i : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const auto* p = Param(StringToHash(name), AnimatorParameterType::Bool, name, true);
    return p && p->i != 0;
}
bool Animator::GetBool(int id) const {
    const auto* p = Param(id, AnimatorParameterType::Bool, {}, true);
    return p && p->i != 0;
}

// Asks the controller directly instead of going through Param, so probing for a missing parameter
// logs no warning.
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(StringToHash(name)) >= 0;
}

// ---- playing ----

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!Prepare()) {
        if (WarnOnce(WarnKind::Controller, 0)) Log::Warning(Where() + "has no controller with states");
        return;
    }
    if (layer != 0) {
        if (WarnOnce(WarnKind::Layer, layer))
            Log::Warning(Where() + "has no layer " + std::to_string(layer) + "; Play(\"" +
                         std::string(stateName) + "\") is ignored");
        return;
    }
    const int state = controller->FindState(stateName);
    if (state < 0) {
        if (WarnOnce(WarnKind::State, StringToHash(stateName)))
            Log::Warning(Where() + "unknown state \"" + std::string(stateName) + "\"");
        return;
    }
    const double t = std::isfinite(normalizedTime) ? normalizedTime : 0.0;
    // The first flag makes the next Advance hold the clock, so the requested start is posed before
    // time moves. The second lets an event lying exactly on the start fire. Playing the state that
    // is already current restarts it.
    current = {state, t, t, true, true};
    fading = false;
}

const std::string& Animator::CurrentStateName() const {
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const std::string none;
    if (!Prepare()) return none;
    return controller->states[static_cast<size_t>(current.state)].name;
}

float Animator::NormalizedTime() const {
    Prepare();
    return static_cast<float>(current.time);
}

bool Animator::IsInTransition() const { return fading; }

void Animator::SetController(AnimatorController* value) {
    controller = value;
    // IsInTransition reads this flag without calling Prepare, so it has to be cleared here. The
    // remaining playback state is reset by the next Prepare, and the bindings by the next update.
    fading = false;
}

// Forces the next update to bind again. The rest values are then read anew from the objects as
// they stand at that moment, including any pose already applied to them.
void Animator::Rebind() { boundFor = nullptr; }

// ---- binding ----

void Animator::OnCreate() {
    Prepare();
    Bind();
}

// Flattens the states into one list of clip indices, with a start and a count for each state.
// States holding one clip, a blend of three and nothing get starts 0, 1, 4 and counts 1, 3, 0. A
// blend's entries keep the order of its motions, because Motions uses the same index for
// thresholds and clips.
void Animator::Bind() {
    boundFor = controller;
    clips.clear();
    stateFirstMotion.clear();
    stateMotionCount.clear();
    motionClips.clear();
    channels.clear();
    targets.clear();
    if (!controller) return;
    for (const AnimatorState& s : controller->states) {
        stateFirstMotion.push_back(static_cast<int>(motionClips.size()));
        if (!s.blend.motions.empty())
            for (const BlendMotion& m : s.blend.motions) motionClips.push_back(BindClip(m.clip));
        else if (s.clip) motionClips.push_back(BindClip(s.clip));
        stateMotionCount.push_back(static_cast<int>(motionClips.size()) - stateFirstMotion.back());
    }
}

int Animator::BindClip(const AnimationClip* clip) {
    // States that share a clip share its binding, so its tracks are resolved once.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].clip == clip) return static_cast<int>(i);
    BoundClip b;
    b.clip = clip;
    // The channel list stays parallel to the clip's tracks, with -1 for a track that could not be
    // bound. Accumulate pairs the two by index, so failed tracks must keep their place.
    for (const ClipTrack& t : clip->tracks) b.channels.push_back(BindChannel(*clip, t));
    clips.push_back(std::move(b));
    return static_cast<int>(clips.size()) - 1;
}

// Resolves a track to the index of a channel, creating its target and channel on first use. Tracks
// of different clips that drive the same property of the same object get the same channel, which
// is what lets their values blend. A track that cannot be resolved is logged and yields -1,
// leaving the rest of the clip playable.
int Animator::BindChannel(const AnimationClip& clip, const ClipTrack& track) {
    auto fail = [&](const std::string& why) {
        if (WarnOnce(WarnKind::Binding, StringToHash(track.path + "|" + track.property)))
            Log::Warning(Where() + clip.path + " animates \"" + track.property + "\" of \"" + track.path +
                         "\", but " + why + "; that track is ignored");
        return -1;
    };
    SceneObject* object = track.path.empty() ? &sceneObject : sceneObject.FindChild(track.path);
    if (!object) return fail("there is no such child");

    Channel ch;
    uint8_t kind = 0;
    if (ParseTransformProperty(track.property, kind, ch.axis)) {
        ch.kind = static_cast<ChannelKind>(kind);
    } else {
        // The first dot separates type from property, so a property name may contain further dots
        // but a type name may not.
        const size_t dot = track.property.find('.');
        if (dot == std::string::npos) return fail("that is no animatable property");
        const std::string_view typeName = std::string_view(track.property).substr(0, dot);
        ch.kind = ChannelKind::Property;
        ch.property = AnimatedProperties::Find(typeName, std::string_view(track.property).substr(dot + 1));
        if (!ch.property) return fail("no animated property is registered under that name");
        Component* c = AnimatedProperties::FindComponent(*object, typeName);
        if (!c) return fail("the object has no " + std::string(typeName));
        ch.component = c;
    }

    int target = -1;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].object.Get() == object) target = static_cast<int>(i);
    if (target < 0) {
        Target t;
        t.object = object;
        // The rest pose is captured when the first track reaches this object and is shared by the
        // later ones.
        t.restPosition = object->transform.LocalPosition();
        t.restEuler = object->transform.LocalEulerAngles();
        t.restScale = object->transform.LocalScale();
        targets.push_back(t);
        target = static_cast<int>(targets.size()) - 1;
    }
    ch.target = target;
    for (size_t i = 0; i < channels.size(); ++i) {
        const Channel& o = channels[i];
        if (o.target == target && o.kind == ch.kind && o.axis == ch.axis && o.property == ch.property &&
            o.component == ch.component)
            return static_cast<int>(i);
    }
    // This reference is taken after the possible push_back above, which may move the targets in
    // memory.
    Target& t = targets[static_cast<size_t>(target)];
    ch.hasRest = true;
    switch (ch.kind) {
        // The bits 1, 2 and 4 tell ApplyPose which parts of the transform to write. Active and
        // Property channels set none, so an object driven just by those keeps its transform
        // untouched.
        case ChannelKind::Position: ch.rest = t.restPosition[ch.axis]; t.animated |= 1; break;
        case ChannelKind::Rotation: ch.rest = t.restEuler[ch.axis]; t.animated |= 2; break;
        case ChannelKind::Scale: ch.rest = t.restScale[ch.axis]; t.animated |= 4; break;
        case ChannelKind::Active: ch.rest = object->ActiveSelf() ? 1.0f : 0.0f; break;
        case ChannelKind::Property:
            // Without a getter there is no value to return to, and ApplyPose leaves the property
            // alone while no playing clip drives it.
            ch.hasRest = static_cast<bool>(ch.property->get);
            if (ch.hasRest) ch.rest = ch.property->get(*ch.component.Get());
            break;
    }
    channels.push_back(ch);
    return static_cast<int>(channels.size()) - 1;
}

// ---- evaluation ----

int Animator::Motions(int state, Weighted out[2]) const {
    const size_t s = static_cast<size_t>(state);
    const int count = s < stateMotionCount.size() ? stateMotionCount[s] : 0;
    if (count == 0) return 0;
    const int* clip = &motionClips[static_cast<size_t>(stateFirstMotion[s])];
    const BlendTree& blend = controller->states[s].blend;
    if (count == 1 || blend.parameterIndex < 0) {
        out[0] = {clip[0], 1};
        return 1;
    }
    const float p = params[static_cast<size_t>(blend.parameterIndex)].f;
    const auto& m = blend.motions;
    // Written as a negation so that a NaN parameter also ends up on the first clip.
    if (!(p > m.front().threshold)) {
        out[0] = {clip[0], 1};
        return 1;
    }
    if (p >= m.back().threshold) {
        out[0] = {clip[count - 1], 1};
        return 1;
    }
    int i = 0;
    while (i + 1 < count && !(p < m[static_cast<size_t>(i) + 1].threshold)) ++i;
    const float a = m[static_cast<size_t>(i)].threshold, b = m[static_cast<size_t>(i) + 1].threshold;
    const float w = (p - a) / (b - a);
    out[0] = {clip[i], 1 - w};
    out[1] = {clip[i + 1], w};
    return 2;
}

double Animator::StateLength(int state) const {
    Weighted m[2];
    const int n = Motions(state, m);
    if (n == 0) return 1.0;
    double length = 0;
    for (int i = 0; i < n; ++i) length += m[i].weight * clips[static_cast<size_t>(m[i].clip)].clip->length;
    return std::max(length, kMinLength);
}

void Animator::Advance(Playback& p, float dt) const {
    // Updated even on a held frame, so that previous equals time and no interval is crossed.
    p.previous = p.time;
    if (p.hold) {
        p.hold = false;
        return;
    }
    const float stateSpeed = controller->states[static_cast<size_t>(p.state)].speed;
    p.time += static_cast<double>(dt) * stateSpeed / StateLength(p.state);
}

bool Animator::FireEvents(Playback& p) {
    const bool inclusive = p.inclusive;
    // Cleared before any event is sent, because a receiver may call Play, which sets the flag
    // again for the new start.
    p.inclusive = false;
    Weighted m[2];
    const int n = Motions(p.state, m);
    if (n == 0) return true;
    // In a blend only the leading clip speaks, so two walk cycles do not double the footsteps.
    const Weighted& lead = (n == 2 && m[1].weight > m[0].weight) ? m[1] : m[0];
    const AnimationClip& clip = *clips[static_cast<size_t>(lead.clip)].clip;
    if (clip.events.empty() || (p.previous == p.time && !inclusive)) return true;
    const bool forward = p.time >= p.previous;
    // The interval is copied to locals, so a receiver that calls Play moves the clock without
    // changing which of this clip's events are still due.
    const double lo = std::min(p.previous, p.time), hi = std::max(p.previous, p.time);
    double firstLoop = 0, lastLoop = 0;
    if (clip.loop) {
        // An event at the very end of the clip lies at k + 1, so the search begins one loop before
        // the interval's start. A clip that does not loop keeps k at 0 and its events are not
        // repeated as the clock passes 1.
        lastLoop = std::floor(hi);
        firstLoop = std::max(std::floor(lo) - 1, lastLoop - kMaxLoopsPerFrame);
    }
    for (double k = firstLoop; k <= lastLoop; ++k) {
        for (const ClipEvent& e : clip.events) {
            const double x = k + (clip.length > 0 ? e.time / clip.length : 0.0);
            // The interval excludes its start and includes its end, so an event exactly on a frame
            // boundary fires in one frame, not in both. Moving from 0.4 to 0.5 fires an event at
            // 0.5, and moving on from 0.5 does not. Backward playback mirrors this.
            const bool crossed = forward ? ((x > lo || (inclusive && x == lo)) && x <= hi)
                                         : ((x < hi || (inclusive && x == hi)) && x >= lo);
            if (crossed && !Send(e, clip)) return false;
        }
    }
    return true;
}

// Returns false when a receiver disabled or destroyed this animator: evaluation stops there.
bool Animator::Send(const ClipEvent& event, const AnimationClip& clip) {
    Ref<Animator> self(this);
    bool received = false;
    // Indexes afresh and rereads the size on each step, because a receiver may add components and
    // invalidate an iterator.
    for (size_t i = 0; i < sceneObject.Components().size(); ++i) {
        Component* c = sceneObject.Components()[i].get();
        if (c->IsDestroyed()) continue;
        const MethodInfo* method = c->Type().FindMethod(event.method);
        if (!method) continue;
        received = true;
        // A mismatch is just logged; the method is still called with the argument as it is.
        if (!ArgumentFits(method->arg, event.argument) && WarnOnce(WarnKind::Argument, StringToHash(event.method)))
            Log::Warning(Where() + clip.path + " calls " + event.method + " with an argument that does not fit its " +
                         ArgKindName(method->arg) + " parameter");
        method->call(*c, event.argument);
        // The reference is tested first, since a destroyed animator must not be asked whether it
        // is enabled.
        if (!self || !IsActiveAndEnabled()) return false;
    }
    if (!received && WarnOnce(WarnKind::Method, StringToHash(event.method)))
        Log::Warning(Where() + clip.path + " calls " + event.method + ", which no component here has");
    return true;
}

// Tells whether a transition may be taken now: its exit time, if it has one, and every condition
// must hold. Nothing is changed here, so triggers survive a transition that fails on another
// condition.
bool Animator::Fires(const AnimatorTransition& t) const {
    if (t.exitTime) {
        const double e = *t.exitTime;
        Weighted m[2];
        const bool loops = Motions(current.state, m) > 0 && clips[static_cast<size_t>(m[0].clip)].clip->loop;
        if (loops && e < 1) {
            // In a looping clip an exit time below 1 comes round in each loop, and this frame must
            // have crossed it. For 0.75, moving from 1.7 to 1.8 takes the floor from 0 to 1 and
            // passes. An exit time of 1 or more, or a clip that does not loop, needs just the
            // clock to have reached it.
            if (!(std::floor(current.time - e) > std::floor(current.previous - e))) return false;
        } else if (current.time < e) {
            return false;
        }
    }
    for (const TransitionCondition& c : t.conditions) {
        const ParamValue& v = params[static_cast<size_t>(c.parameterIndex)];
        const bool isFloat = controller->parameters[static_cast<size_t>(c.parameterIndex)].type ==
                             AnimatorParameterType::Float;
        const double value = isFloat ? v.f : v.i;
        // Parameters other than floats hold whole numbers, so the wanted value is rounded to make
        // equality possible: 2.6 is compared as 3.
        const double wanted = isFloat ? c.value : std::round(c.value);
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::Greater: holds = value > wanted; break;
            case ConditionMode::Less: holds = value < wanted; break;
            case ConditionMode::Equals: holds = value == wanted; break;
            case ConditionMode::NotEquals: holds = value != wanted; break;
            case ConditionMode::True:
            case ConditionMode::Trigger: holds = v.i != 0; break;
            case ConditionMode::False: holds = v.i == 0; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::TryTransitions() {
    const AnimatorTransition* chosen = nullptr;
    // Any-state transitions come first; they never restart the state already playing.
    for (int pass = 0; pass < 2 && !chosen; ++pass)
        for (const AnimatorTransition& t : controller->transitions) {
            // The first pass looks at any-state transitions, marked by a negative fromIndex, and
            // the second at those leaving the current state. Within a pass the controller's order
            // decides, as the first that fires wins.
            if (!t.usable || (pass == 0) != (t.fromIndex < 0)) continue;
            if (pass == 0 ? t.toIndex == current.state : t.fromIndex != current.state) continue;
            if (Fires(t)) {
                chosen = &t;
                break;
            }
        }
    if (!chosen) return;
    // Triggers are consumed here, for the chosen transition alone; others that are set stay set
    // for later.
    for (const TransitionCondition& c : chosen->conditions)
        if (controller->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimatorParameterType::Trigger)
            params[static_cast<size_t>(c.parameterIndex)].i = 0;
    fading = chosen->duration > 0;
    if (fading) {
        source = current;
        fadeElapsed = 0;
        fadeDuration = chosen->duration;
    }
    // Unlike Play, this does not hold the clock: the step for this frame is already done, so the
    // start is posed now and the next update moves on from it. An event at 0 fires in that next
    // update.
    current = {chosen->toIndex, 0, 0, false, true};
}

// Adds one state's weighted values to the channels. The weight is summed beside the value so that
// ApplyPose can tell how much of a channel the playing clips cover.
void Animator::Accumulate(const Playback& p, float layerWeight) {
    Weighted m[2];
    const int n = Motions(p.state, m);
    for (int i = 0; i < n; ++i) {
        const float w = layerWeight * m[i].weight;
        if (w <= 0) continue;
        const BoundClip& b = clips[static_cast<size_t>(m[i].clip)];
        const float t = static_cast<float>(ClipTime(*b.clip, p.time));
        for (size_t k = 0; k < b.channels.size(); ++k) {
            if (b.channels[k] < 0) continue;
            Channel& ch = channels[static_cast<size_t>(b.channels[k])];
            ch.sum += w * b.clip->tracks[k].Evaluate(t);
            ch.weight += w;
        }
    }
}

// Every property any clip of the controller drives is written each frame: those the playing
// clips leave alone go back to their rest values, so a state never inherits a stale pose.
bool Animator::ApplyPose() {
    for (Channel& ch : channels) ch.sum = ch.weight = 0;
    // A fade of 0.4 s that has run 0.1 s gives the new state 0.25 and the old one 0.75. At the
    // start of a fade the new state weighs nothing, so the pose does not jump.
    const float w = fading ? std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f) : 1.0f;
    Accumulate(current, w);
    if (fading) Accumulate(source, 1 - w);
    for (Target& t : targets) {
        // Starting from rest matters because a vector is written whole: if clips drive just
        // position.x, the y and z written are the rest values, replacing what other code put
        // there.
        t.position = t.restPosition;
        t.euler = t.restEuler;
        t.scale = t.restScale;
    }
    Ref<Animator> self(this);
    for (Channel& ch : channels) {
        if (ch.weight <= 0 && !ch.hasRest) continue;
        // The uncovered share is filled from rest: a value of 8 at weight 0.25 with rest 4 gives 2
        // + 0.75 * 4 = 5. Without a rest value the sum is divided by its weight, so the property
        // takes the full 8 at once.
        const float value = !ch.hasRest       ? ch.sum / ch.weight
                            : ch.weight >= 1 ? ch.sum
                                             : ch.sum + (1 - ch.weight) * ch.rest;
        Target& t = targets[static_cast<size_t>(ch.target)];
        switch (ch.kind) {
            case ChannelKind::Position: t.position[ch.axis] = value; break;
            case ChannelKind::Rotation: t.euler[ch.axis] = value; break;
            case ChannelKind::Scale: t.scale[ch.axis] = value; break;
            case ChannelKind::Active:
                // Blended values switch at one half. SetActive is called just on a change, and its
                // callbacks may destroy this animator, so the members are not touched again until
                // self has been checked.
                if (SceneObject* o = t.object.Get(); o && o->ActiveSelf() != (value >= 0.5f)) {
                    o->SetActive(value >= 0.5f);
                    if (!self) return false;
                }
                break;
            case ChannelKind::Property:
                if (Component* c = ch.component.Get()) {
                    ch.property->set(*c, value);
                    if (!self) return false;
                }
                break;
        }
    }
    // Transforms are written after the channel loop, once the axes of each vector have been
    // gathered.
    for (Target& t : targets) {
        SceneObject* o = t.animated ? t.object.Get() : nullptr;
        if (!o) continue;
        Transform& tr = o->transform;
        // Unchanged poses are not written, so systems that mirror transforms see no motion.
        if ((t.animated & 1) && tr.LocalPosition() != t.position) tr.SetLocalPosition(t.position);
        if (t.animated & 2) {
            const quat q = EulerToQuat(t.euler);
            if (tr.LocalRotation() != q) tr.SetLocalRotation(q);
        }
        if ((t.animated & 4) && tr.LocalScale() != t.scale) tr.SetLocalScale(t.scale);
    }
    return true;
}

void Animator::OnUpdate() {
    if (!Prepare()) return;
    // Also true after Rebind, which clears boundFor. Binding has to come before Advance, which
    // needs clip lengths from the new tables.
    if (boundFor != controller) Bind();
    const float dt = Time::DeltaTime() * speed;
    Advance(current, dt);
    if (fading) {
        Advance(source, dt);
        // The absolute value lets a fade finish during backward playback as well. At speed 0 the
        // fade stands still with the clocks.
        fadeElapsed += std::abs(dt);
        if (fadeElapsed >= fadeDuration) fading = false;
    }
    // Events come from the current state alone; the one fading out is advanced for its pose but
    // stays silent. On false this object may no longer exist, so nothing more may be touched.
    if (!FireEvents(current)) return;
    // A running cross-fade finishes before the next transition is taken.
    if (!fading) TryTransitions();
    ApplyPose();
}

}  // namespace engine
