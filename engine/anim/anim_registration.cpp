/*
 * Ties each animation type to a text name in the registry the caller passes in, from the animator
 * down to single keyframes and transition conditions. It keeps no state of its own.
 */
#include "engine/anim/anim_registration.h"

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_curve.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/timeline.h"
#include "engine/reflect/type_registry.h"

namespace engine {

void RegisterAnimTypes(TypeRegistry& registry) {
    // The strings belong to the data format and are separate from the C++ names: a class can be
    // renamed freely while its string stays, but changing a string breaks files that use it.
    registry.Register<Animator>("Animator");
    registry.Register<AnimatorParameter>("AnimatorParameter");
    registry.Register<BlendMotion>("BlendMotion");
    registry.Register<BlendTree>("BlendTree");
    registry.Register<AnimatorState>("AnimatorState");
    registry.Register<TransitionCondition>("TransitionCondition");
    registry.Register<AnimatorTransition>("AnimatorTransition");
    registry.Register<AnimatorController>("AnimatorController");
    registry.Register<ClipTrack>("ClipTrack");
    registry.Register<ClipEvent>("ClipEvent");
    registry.Register<AnimationClip>("AnimationClip");
    registry.Register<Keyframe>("Keyframe");
    registry.Register<AnimationCurve>("AnimationCurve");
    registry.Register<TimelineMarker>("TimelineMarker");
    registry.Register<Timeline>("Timeline");
    registry.Register<TimelinePlayer>("TimelinePlayer");
}

}  // namespace engine
