/*
 * Enters a group of movement and animation components in the type registry, each under a text
 * name, so that they can be created from data that names them.
 */
#include "game/animators/animators_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/animators/camera_shake.h"
#include "game/animators/dots_animation.h"
#include "game/animators/floating_animation.h"
#include "game/animators/follow_target.h"
#include "game/animators/look_at_target.h"
#include "game/animators/random_animation.h"
#include "game/animators/rotation_ease_animation.h"
#include "game/animators/scaling_animation.h"
#include "game/animators/transform_controls.h"
#include "game/animators/ui_click_scale_animation.h"

namespace game {

void RegisterAnimatorTypes(engine::TypeRegistry& registry) {
    // The text is what a level file's "type" entry has to spell. It is separate from the C++ name,
    // so a class can be renamed freely, but changing the text breaks files that use it.
    registry.Register<RotationEaseAnimation>("RotationEaseAnimation");
    registry.Register<ScalingAnimation>("ScalingAnimation");
    registry.Register<UIClickScaleAnimation>("UIClickScaleAnimation");
    registry.Register<DotsAnimation>("DotsAnimation");
    registry.Register<FloatingAnimation>("FloatingAnimation");
    registry.Register<RandomAnimation>("RandomAnimation");
    registry.Register<LookAtTarget>("LookAtTarget");
    // Has no include named after it; the class comes in with one of the headers above.
    registry.Register<LookTowardsCamera>("LookTowardsCamera");
    registry.Register<FollowTarget>("FollowTarget");
    registry.Register<TransformControls>("TransformControls");
    registry.Register<CameraShake>("CameraShake");
}

}  // namespace game
