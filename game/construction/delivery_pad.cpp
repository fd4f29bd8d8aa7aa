/*
 * Shows the state of a delivery point through a pulsing glow and a bobbing arrow. Each frame
 * OnUpdate asks Read for the state, then derives one wave from game time that drives both the
 * glow's alpha and the arrow's height. OnStart must record the arrow's rest position first, since
 * the bob is added to it.
 */
#include "game/construction/delivery_pad.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"
#include "game/construction/resource_consumer.h"
#include "game/quests/requirements_quest.h"

namespace game {

void DeliveryPad::Describe(engine::TypeBuilder<DeliveryPad>& type) {
    type.Field("consumer", &DeliveryPad::consumer)
        .Field("quest", &DeliveryPad::quest)
        .Field("glow", &DeliveryPad::glow)
        .Field("arrow", &DeliveryPad::arrow)
        .Field("idleGlow", &DeliveryPad::idleGlow)
        .Field("wantedGlow", &DeliveryPad::wantedGlow)
        .Field("pulsePeriod", &DeliveryPad::pulsePeriod)
        .Field("bobHeight", &DeliveryPad::bobHeight);
}

void DeliveryPad::OnStart() {
    if (!consumer && !quest)
        engine::Log::Warning("DeliveryPad on " + sceneObject.Path() + " marks no delivery point; it only glows.");
    if (engine::SceneObject* a = arrow.Get()) arrowRest = a->transform.LocalPosition();
}

// A consumer takes precedence when both references are set. With neither, the state stays Open, so
// the glow shows and the arrow is hidden.
DeliveryPad::State DeliveryPad::Read() const {
    if (const ResourceConsumer* c = consumer.Get()) {
        if (c->IsFullyConsumed()) return State::Complete;
        return c->PlayerGotEnoughResources() ? State::Wanted : State::Open;
    }
    if (const RequirementsQuest* q = quest.Get()) {
        if (q->IsFullyConsumed()) return State::Complete;
        return q->PlayerGotEnoughResources() ? State::Wanted : State::Open;
    }
    return State::Open;
}

void DeliveryPad::OnUpdate() {
    state = Read();
    // A period that is not finite or is 0.05 s or less falls back to 1.6, which keeps the division
    // below valid.
    const float period = std::isfinite(pulsePeriod) && pulsePeriod > 0.05f ? pulsePeriod : 1.6f;
    // The remainder is taken in double, so the pulse stays smooth when the game time grows large.
    // At 4.0 s with a period of 1.6 the remainder is 0.8, the phase 0.5 and the wave 1.
    const float phase = static_cast<float>(std::fmod(engine::Time::Now(), static_cast<double>(period))) / period;
    const float wave = 0.5f - 0.5f * std::cos(phase * 6.2831853f);
    if (engine::MeshRenderer* g = glow.Get()) {
        const bool on = state != State::Complete;
        if (g->sceneObject.ActiveSelf() != on) g->sceneObject.SetActive(on);
        if (on) {
            engine::Color c = state == State::Wanted ? wantedGlow : idleGlow;
            // Scales a copy, so the configured colour is kept. The alpha swings between 75% and
            // 100% of its setting: 0.12 goes down to 0.09.
            c.a *= 0.75f + 0.25f * wave;
            g->SetColor(c);
        }
    }
    if (engine::SceneObject* a = arrow.Get()) {
        const bool on = state == State::Wanted;
        if (a->ActiveSelf() != on) a->SetActive(on);
        // Offsets from the stored rest position rather than the current one, otherwise the arrow
        // would climb every frame.
        if (on) a->transform.SetLocalPosition(arrowRest + engine::vec3(0, bobHeight * wave, 0));
    }
}

}  // namespace game
