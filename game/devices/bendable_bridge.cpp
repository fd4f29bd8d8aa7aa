/*
 * Turns the character's place along the span into a fraction and that fraction into a three-key
 * curve on the mesh's deformer. The trigger's events only keep a count and a flag; the update
 * reads the flag and writes the curve again each frame, with fraction 0, a straight curve, when
 * nobody is there. The deck works in the late update, from that curve and from rest poses taken
 * once at start, and the deformer is all the two components share.
 */
#include "game/devices/bendable_bridge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/deformers.h"
#include "game/common/custom_trigger.h"
#include "game/player/rigid_player_controller.h"

namespace game {

using engine::vec3;

void BendableBridge::Describe(engine::TypeBuilder<BendableBridge>& type) {
    type.Field("trigger", &BendableBridge::trigger)
        .Field("bridge", &BendableBridge::bridge)
        .Field("characterTransform", &BendableBridge::characterTransform)
        .Field("mod", &BendableBridge::mod)
        .Field("smooth", &BendableBridge::smooth)
        .Field("offset", &BendableBridge::offset);
}

float BendableBridge::easeInOutSine(float start, float end, float value) {
    return start - (end - start) / 2 * (std::cos(glm::pi<float>() * value) - 1);
}

// With no player in the world the reference stays empty, Alpha returns 0 and the bridge stays
// straight.
void BendableBridge::OnStart() {
    if (characterTransform) return;
    if (auto* player = GetWorld().FindFirstOfType<RigidPlayerController>()) characterTransform = &player->sceneObject;
}

void BendableBridge::OnEnable() {
    if (CustomTrigger* t = trigger.Get()) {
        t->OnEnter.AddListener(this, &BendableBridge::OnEntered);
        t->OnExit.AddListener(this, &BendableBridge::OnExited);
    }
}

void BendableBridge::OnDisable() {
    if (CustomTrigger* t = trigger.Get()) {
        t->OnEnter.RemoveListener(this, &BendableBridge::OnEntered);
        t->OnExit.RemoveListener(this, &BendableBridge::OnExited);
    }
    // Exits are not heard while disabled, so a count kept from before could hold the bridge bent
    // after the player has gone.
    occupants = 0;
    playerInTrigger = false;
}

// Counted, so that a second collider of the player leaving does not straighten the bridge.
void BendableBridge::OnEntered(engine::Collider*) {
    ++occupants;
    playerInTrigger = true;
}

void BendableBridge::OnExited(engine::Collider*) {
    // An exit whose enter was not heard must not take the count below 0: the next two enters would
    // then count as one, and the first exit would straighten the bridge under the other collider.
    occupants = occupants > 0 ? occupants - 1 : 0;
    playerInTrigger = occupants > 0;
}

float BendableBridge::Alpha(const engine::CurveDeformer& deformer) const {
    const engine::SceneObject* character = characterTransform.Get();
    float lower = 0, upper = 0;
    // Written as a negated comparison so that a NaN span also ends here.
    if (!character || !deformer.GetAxisBounds(lower, upper) || !(upper - lower > 1e-6f)) return 0;
    // Axis bounds are in the deformer's local space, so the character is brought there first. With
    // bounds -4 to 4, a local 2 gives (2 + 4) / 8 = 0.75.
    const vec3 local = deformer.transform.InverseTransformPoint(character->transform.Position());
    const float along = local[static_cast<int>(deformer.GetAxis())];
    // Beyond either end of the mesh the bridge is as straight as at the end itself.
    const float alpha = (along - lower) / (upper - lower);
    // clamp would let NaN through, hence the separate test.
    return std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
}

void BendableBridge::OnUpdate() {
    engine::CurveDeformer* deformer = mod.Get();
    if (!deformer) return;
    SetPos(deformer, playerInTrigger ? Alpha(*deformer) : 0.0f);
}

void BendableBridge::SetPos(engine::CurveDeformer* deformer, float alpha) {
    if (!deformer) return;
    // The deviation is scaled by a hundredth and negated: 50 gives a deepest key value of -0.5.
    const float depth = deformer->GetMaxDeviation() * -0.01f;
    // Eases down over the first half of the span and back up over the second. With depth -0.5,
    // alpha 0.25 gives -0.25, alpha 0.5 the full -0.5, and alpha 1 gives 0 again.
    const float h = alpha < 0.5f ? easeInOutSine(0, depth, 2 * alpha) : easeInOutSine(depth, 0, 2 * alpha - 1);
    // tan(atan2(y, x)) is the slope y / x, but gives 0 for 0 / 0, which a plain division at either
    // end of the span would turn into NaN. s1 runs from the start to the player, s2 and s3 from
    // the player to the end: alpha 0.5 and h -0.5 give -1, 1 and 1.
    const float s1 = std::tan(std::atan2(h, alpha));
    const float s2 = std::tan(std::atan2(h, alpha - 1));
    const float s3 = std::tan(std::atan2(-h, 1 - alpha));
    const float k = std::clamp(smooth, 0.0f, 1.0f);
    const float flat = std::tan(glm::pi<float>());  // 0 to float precision
    deformer->SetKey(0, 0, 0, 0, s1);
    // Held off 0 and 1 so that this key does not fall on an end key. k scales the slopes at the
    // player: 0 makes the curve level there, 1 a sharp V.
    deformer->SetKey(1, std::clamp(alpha, 0.001f, 0.999f), h, k * s1, flat + (s2 - flat) * k);
    deformer->SetKey(2, 1, 0, s3, flat);
}

// ---------------------------------------------------------------------------------------------

void BridgeDeck::Describe(engine::TypeBuilder<BridgeDeck>& type) {
    type.Field("deformer", &BridgeDeck::deformer).Field("pieces", &BridgeDeck::pieces);
}

void BridgeDeck::OnStart() {
    rest.clear();
    const engine::CurveDeformer* d = deformer.Get();
    for (const auto& p : pieces) {
        engine::SceneObject* piece = p.Get();
        if (!piece) continue;
        // The rest position is used as a point in the deformer's own space, which holds for its
        // direct children alone.
        if (!d || piece->Parent() != &d->sceneObject) {
            engine::Log::Warning("BridgeDeck on " + sceneObject.Path() + ": " + piece->Path() +
                                 " is not a child of the deformed mesh's object, so it cannot follow the bend.");
            continue;
        }
        rest.push_back({piece, piece->transform.LocalPosition(), piece->transform.LocalRotation()});
    }
}

void BridgeDeck::OnLateUpdate() {
    const engine::CurveDeformer* d = deformer.Get();
    float lower = 0, upper = 0;
    if (!d || !d->GetAxisBounds(lower, upper) || !(upper - lower > 1e-6f)) return;
    const int axis = static_cast<int>(d->GetAxis());
    const vec3 along = d->AxisVector();
    const vec3 dir = d->Direction();
    const float limit = std::abs(d->GetMaxDeviation()) * 0.01f;
    for (const Rest& r : rest) {
        engine::SceneObject* piece = r.piece.Get();
        if (!piece) continue;
        const float t = (r.position[axis] - lower) / (upper - lower);
        const float value = d->OffsetAt(t);
        // Past the deviation limit the piece is kept level. Slope is per whole span, so it is
        // divided by the span's length: 0.8 over 8 units gives 0.1, a tilt of about 5.7 degrees.
        const float slope = std::abs(d->Evaluate(t)) > limit ? 0.0f : d->Slope(t) / (upper - lower);
        // Tilted about the axis across both the span and the bend, by the slope of the curve.
        const vec3 across = glm::cross(along, dir);
        const float angle = std::atan(slope);
        // When the bend runs along the span the cross product is zero, and normalizing it would
        // give NaN.
        const engine::quat tilt = glm::length(across) > 1e-6f
                                      ? glm::angleAxis(angle, glm::normalize(across))
                                      : engine::kIdentityRotation;
        // Set from the rest pose each frame, so offsets do not add up.
        piece->transform.SetLocalPose(r.position + dir * value, tilt * r.rotation);
    }
}

}  // namespace game
