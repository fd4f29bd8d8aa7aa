/*
 * Picks a state and a starting point afresh at each enable, so switching an object off and on may
 * change its animation; without an animator it only logs a warning.
 */
#include "game/animators/random_animation.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"

namespace game {

void RandomAnimation::Describe(engine::TypeBuilder<RandomAnimation>& type) {
    type.Field("animationTriggers", &RandomAnimation::animationTriggers);
}

void RandomAnimation::OnEnable() {
    auto* animator = sceneObject.GetComponent<engine::Animator>();
    if (!animator) {
        engine::Log::Warning("Random animation '" + sceneObject.Path() + "' has no animator on its object.");
        return;
    }
    if (animationTriggers.empty()) return;
    // The pick is used directly as an index, so this relies on the integer Range leaving out its
    // upper bound.
    const int pick = engine::Random::Range(0, static_cast<int>(animationTriggers.size()));
    animator->Play(animationTriggers[static_cast<size_t>(pick)], 0, engine::Random::Range(0.0f, 1.0f));
}

}  // namespace game
