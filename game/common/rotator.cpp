/*
 * Turns the object in one of two callbacks, picked by `fixedUpdate`, so a rotation is never
 * applied twice. Scaling by the step's length keeps the speed steady: 90 degrees per second over
 * 0.02 s turns 1.8 degrees.
 */
#include "game/common/rotator.h"

#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"

namespace game {

void Rotator::Describe(engine::TypeBuilder<Rotator>& type) {
    type.Field("EulerAngles", &Rotator::EulerAngles)
        .Field("fixedUpdate", &Rotator::fixedUpdate)
        .Method("Invert", &Rotator::Invert);
}

void Rotator::OnUpdate() {
    if (!fixedUpdate) transform.Rotate(EulerAngles * engine::Time::DeltaTime());
}

void Rotator::OnPhysicsStep() {
    if (fixedUpdate) transform.Rotate(EulerAngles * engine::Time::FixedDeltaTime());
}

}  // namespace game
