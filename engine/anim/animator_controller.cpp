/*
 * Turns the JSON data of an animator controller into a form that animators can run by index
 * instead of by name. The Describe functions register the keys and how each is read, and OnLoaded
 * then checks the filled fields and computes the rest. Its passes depend on each other: parameters
 * come first because dropping one shifts the indices behind it, then states with their blend
 * trees, the default state, and last the transitions, which point at both states and parameters.
 * Broken data is logged with the asset's path and loading carries on.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"

namespace engine {

using nlohmann::json;

namespace {

// A default is held as a float whatever the parameter's type, so true becomes 1 and false becomes
// 0. Anything else is left to the float reader, which decides whether it is accepted.
bool ReadDefault(float& out, const json& j, LoadContext& ctx) {
    if (j.is_boolean()) {
        out = j.get<bool>() ? 1.0f : 0.0f;
        return true;
    }
    return detail::ReadFloat(out, j, ctx);
}

bool Numeric(AnimatorParameterType t) {
    return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int;
}

// The comparing modes need a Float or Int, while a trigger may be tested with True or Trigger but
// not with False. Greater on a Bool is refused, for example, and OnLoaded then leaves the whole
// transition unusable.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case ConditionMode::Greater:
        case ConditionMode::Less:
        case ConditionMode::Equals:
        case ConditionMode::NotEquals: return Numeric(type);
        case ConditionMode::True: return !Numeric(type);
        case ConditionMode::False: return type == AnimatorParameterType::Bool;
        case ConditionMode::Trigger: return type == AnimatorParameterType::Trigger;
    }
    return false;
}

// Gives the first match or -1. The index holds only while the list is unchanged, so OnLoaded calls
// this after its pass that erases parameters.
int FindParameterByName(const std::vector<AnimatorParameter>& ps, std::string_view name) {
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& type) {
    RegisterEnum<AnimatorParameterType>({
        {"Float", AnimatorParameterType::Float},
        {"Int", AnimatorParameterType::Int},
        {"Bool", AnimatorParameterType::Bool},
        {"Trigger", AnimatorParameterType::Trigger},
    });
    type.Field("name", &AnimatorParameter::name).Field("type", &AnimatorParameter::type);
    // Added by hand rather than through Field, because the value must go through ReadDefault to
    // accept true and false as well as numbers.
    type.Info().fields.push_back({"default", [](void* p, const json& j, LoadContext& ctx) {
                                      return ReadDefault(static_cast<AnimatorParameter*>(p)->defaultValue, j, ctx);
                                  }});
}

void BlendMotion::Describe(TypeBuilder<BlendMotion>& type) {
    type.Field("threshold", &BlendMotion::threshold).Field("clip", &BlendMotion::clip);
}

// parameterIndex is not registered, so data cannot set it; OnLoaded derives it from the parameter
// name.
void BlendTree::Describe(TypeBuilder<BlendTree>& type) {
    type.Field("parameter", &BlendTree::parameter).Field("motions", &BlendTree::motions);
}

void AnimatorState::Describe(TypeBuilder<AnimatorState>& type) {
    type.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("blend", &AnimatorState::blend)
        .Field("speed", &AnimatorState::speed);
}

void TransitionCondition::Describe(TypeBuilder<TransitionCondition>& type) {
    RegisterEnum<ConditionMode>({
        {"Greater", ConditionMode::Greater},
        {"Less", ConditionMode::Less},
        {"Equals", ConditionMode::Equals},
        {"NotEquals", ConditionMode::NotEquals},
        {"True", ConditionMode::True},
        {"False", ConditionMode::False},
        {"Trigger", ConditionMode::Trigger},
    });
    type.Field("parameter", &TransitionCondition::parameter)
        .Field("mode", &TransitionCondition::mode)
        .Field("value", &TransitionCondition::value);
}

// Only the authored values are registered. fromIndex, toIndex and usable are results of OnLoaded.
void AnimatorTransition::Describe(TypeBuilder<AnimatorTransition>& type) {
    type.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("duration", &AnimatorTransition::duration);
}

void AnimatorController::Describe(TypeBuilder<AnimatorController>& type) {
    type.Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions);
}

// With duplicate names the first state wins, which OnLoaded relies on to detect the later ones.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// At most one parameter can match after loading, since OnLoaded drops any whose id is already
// taken.
int AnimatorController::FindParameter(int id) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

// Names are resolved to indices once here, so broken data is reported once per file and the
// animators only ever see indices that exist.
void AnimatorController::OnLoaded() {
    // The index advances only when a parameter is kept, because erasing moves the next one into
    // the same slot.
    for (size_t i = 0; i < parameters.size();) {
        AnimatorParameter& p = parameters[i];
        p.id = Animator::StringToHash(p.name);
        const char* fault = p.name.empty() ? "has no name" : nullptr;
        // Compares only with parameters already kept, so the first of two equal names survives.
        // Two different names with one hash are refused as well, since a lookup by id could not
        // tell them apart.
        for (size_t k = 0; !fault && k < i; ++k)
            if (parameters[k].id == p.id)
                fault = parameters[k].name == p.name ? "is named twice" : "has a name that hashes like another";
        if (fault) {
            // Logged before the erase, because p refers to the element that is about to be
            // removed.
            Log::Error(path + ": parameter \"" + p.name + "\" " + fault + "; it is ignored");
            parameters.erase(parameters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }

    for (size_t i = 0; i < states.size(); ++i) {
        AnimatorState& s = states[i];
        // FindState returns the first state of a name, so a result other than i means an earlier
        // state already has it. The state stays in the list all the same, and the indices of the
        // others do not move.
        if (s.name.empty() || s.name == "Any" || FindState(s.name) != static_cast<int>(i))
            Log::Error(path + ": state " + std::to_string(i) + " \"" + s.name +
                       "\" needs a name of its own (not \"Any\"); it cannot be played by name");
        BlendTree& b = s.blend;
        // Motions without a clip go first, so a tree left with none counts as no tree and its
        // parameter is not checked.
        std::erase_if(b.motions, [](const BlendMotion& m) { return m.clip == nullptr; });
        // Stable, so motions with equal thresholds keep the order they have in the data.
        std::stable_sort(b.motions.begin(), b.motions.end(),
                         [](const BlendMotion& x, const BlendMotion& y) { return x.threshold < y.threshold; });
        // Stays -1 unless the name leads to a Float parameter, so a valid index here also vouches
        // for the type.
        b.parameterIndex = -1;
        if (!b.motions.empty()) {
            const int p = FindParameterByName(parameters, b.parameter);
            if (p < 0 || parameters[static_cast<size_t>(p)].type != AnimatorParameterType::Float)
                Log::Error(path + ": state \"" + s.name + "\" blends on \"" + b.parameter +
                           "\", which is not a float parameter; it holds its first motion");
            else b.parameterIndex = p;
        }
    }

    // The first state is the fallback for an empty or unknown name; -1 remains only when there are
    // no states.
    defaultStateIndex = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        if (const int d = FindState(defaultState); d >= 0) defaultStateIndex = d;
        else Log::Error(path + ": default state \"" + defaultState + "\" does not exist; \"" +
                        (states.empty() ? std::string() : states[0].name) + "\" is used");
    }

    for (size_t i = 0; i < transitions.size(); ++i) {
        AnimatorTransition& t = transitions[i];
        const std::string where = path + ": transition " + std::to_string(i) + " (" + t.from + " -> " + t.to + ")";
        // Starts as false so that each early continue below leaves the transition switched off.
        t.usable = false;
        t.fromIndex = (t.from.empty() || t.from == "Any") ? -1 : FindState(t.from);
        t.toIndex = FindState(t.to);
        // An index of -1 stands for Any as well as for a failed lookup, so the text has to be
        // tested again to tell them apart. Otherwise a misspelt state name would turn into a
        // transition from any state.
        if (t.fromIndex < 0 && !(t.from.empty() || t.from == "Any")) {
            Log::Error(where + ": unknown state \"" + t.from + "\"; it never fires");
            continue;
        }
        if (t.toIndex < 0) {
            Log::Error(where + ": unknown state \"" + t.to + "\"; it never fires");
            continue;
        }
        if (t.duration < 0) t.duration = 0;
        bool ok = true;
        // Goes on after a bad condition so that each one is reported in the same load, though a
        // single one is enough to disable the transition.
        for (TransitionCondition& c : t.conditions) {
            c.parameterIndex = FindParameterByName(parameters, c.parameter);
            if (c.parameterIndex < 0) {
                Log::Error(where + ": unknown parameter \"" + c.parameter + "\"; it never fires");
                ok = false;
            } else if (!ModeFits(c.mode, parameters[static_cast<size_t>(c.parameterIndex)].type)) {
                Log::Error(where + ": condition on \"" + c.parameter + "\" does not fit its type; it never fires");
                ok = false;
            }
        }
        // Without conditions or an exit time an Any transition would fire on every frame.
        if (ok && t.fromIndex < 0 && t.conditions.empty() && !t.exitTime) {
            Log::Error(where + ": needs a condition or an exit time; it never fires");
            ok = false;
        }
        t.usable = ok;
    }
}

}  // namespace engine
