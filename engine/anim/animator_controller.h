#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/data_asset.h"

namespace engine {

class AnimationClip;
template <class T>
class TypeBuilder;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    static void Describe(TypeBuilder<AnimatorParameter>& type);

    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // "default": a number, or true/false for bools and triggers
    int id = 0;              // Animator::StringToHash(name), set on load
};

struct BlendMotion {
    static void Describe(TypeBuilder<BlendMotion>& type);

    float threshold = 0;
    AnimationClip* clip = nullptr;
};

// Clips laid out along one float parameter; the two around its value are blended by distance.
struct BlendTree {
    static void Describe(TypeBuilder<BlendTree>& type);

    std::string parameter;
    std::vector<BlendMotion> motions;  // sorted by threshold once loaded
    int parameterIndex = -1;           // set on load
};

struct AnimatorState {
    static void Describe(TypeBuilder<AnimatorState>& type);

    std::string name;
    AnimationClip* clip = nullptr;  // either a clip...
    BlendTree blend;                // ...or a blend tree (used when it has motions)
    float speed = 1;
};

// Greater/Less/Equals/NotEquals compare a float or int parameter with `value`; True/False test
// a bool; True or Trigger test a trigger.
enum class ConditionMode { Greater, Less, Equals, NotEquals, True, False, Trigger };

struct TransitionCondition {
    static void Describe(TypeBuilder<TransitionCondition>& type);

    std::string parameter;
    ConditionMode mode = ConditionMode::True;
    float value = 0;
    int parameterIndex = -1;  // set on load
};

struct AnimatorTransition {
    static void Describe(TypeBuilder<AnimatorTransition>& type);

    std::string from = "Any";  // a state name, or "Any"
    std::string to;
    std::vector<TransitionCondition> conditions;  // all must hold
    // Normalised time of `from` the transition waits for (1 = end of the first play). Below 1
    // on a looping state it is tried at that point of every loop.
    std::optional<float> exitTime;
    float duration = 0;  // cross-fade, seconds
    int fromIndex = -1;  // -1 = any state; set on load
    int toIndex = -1;
    bool usable = false;  // false when its data is broken (logged on load)
};

// A data asset: parameters, states and the transitions between them.
class AnimatorController : public DataAsset {
public:
    static void Describe(TypeBuilder<AnimatorController>& type);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;  // the first state when empty
    std::vector<AnimatorTransition> transitions;

    int defaultStateIndex = -1;  // set on load; -1 only with no states

    int FindState(std::string_view name) const;
    int FindParameter(int id) const;

    void OnLoaded() override;
};

}  // namespace engine
