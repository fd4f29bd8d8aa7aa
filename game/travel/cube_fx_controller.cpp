/*
 * Ties the volume of a looping movement sound to how fast the object moves. Each update measures
 * speed, then raises or lowers audioLerp and copies it to the source, starting playback when
 * movement begins and stopping it when the volume reaches zero. The mute state comes from the
 * sound effects manager: read on enable, then kept current through its event.
 */
#include "game/travel/cube_fx_controller.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"

namespace game {

void CubeFX_Controller::Describe(engine::TypeBuilder<CubeFX_Controller>& type) {
    type.Field("audioSource", &CubeFX_Controller::audioSource)
        .Field("moveThresholdLimit", &CubeFX_Controller::moveThresholdLimit)
        .Field("audioLerpInScale", &CubeFX_Controller::audioLerpInScale)
        .Field("audioLerpOutScale", &CubeFX_Controller::audioLerpOutScale)
        .Field("audioVolume", &CubeFX_Controller::audioVolume);
}

void CubeFX_Controller::OnCreate() {
    rb = sceneObject.GetComponent<engine::RigidBody>();
    // Without this the first measurement would run from the world origin and could read as a burst
    // of speed.
    lastPosition = transform.Position();
}

// Listening from enable to disable, so a block switched off and on again still hears the mute.
void CubeFX_Controller::OnEnable() {
    if (SFXManager* sfx = SFXManager::Instance.Get()) {
        sfx->OnSFXStateChanged.AddListener(this, &CubeFX_Controller::OnSFXStateChanged);
        // Changes made while this was disabled were not heard, so the current state is read
        // afresh.
        muted = sfx->IsMuted();
    }
}

void CubeFX_Controller::OnDisable() {
    if (SFXManager* sfx = SFXManager::Instance.Get())
        sfx->OnSFXStateChanged.RemoveListener(this, &CubeFX_Controller::OnSFXStateChanged);
}

void CubeFX_Controller::OnSFXStateChanged(bool isMuted) {
    muted = isMuted;
    // A drag sound already playing goes quiet with the rest.
    if (engine::AudioSource* s = audioSource.Get(); muted && s && s->IsPlaying()) {
        s->Stop();
        // Reset together with the source's volume, so that after unmuting the sound fades in from
        // silence.
        audioLerp = 0;
        s->SetVolume(0);
    }
}

float CubeFX_Controller::Speed(const engine::RigidBody& body, float dt) {
    const engine::vec3 at = transform.Position();
    const engine::vec3 moved = at - lastPosition;
    // Stored before the kinematic test, so the last position is current for either kind of body.
    lastPosition = at;
    // A kinematic body is moved by code (a cart on its track): its own velocity says nothing.
    if (body.IsKinematic()) return dt > 0 ? glm::length(moved) / dt : 0.0f;
    return glm::length(body.Velocity());
}

void CubeFX_Controller::OnUpdate() {
    engine::AudioSource* s = audioSource.Get();
    const engine::RigidBody* body = rb.Get();
    const float dt = engine::Time::DeltaTime();
    // Measured before the mute test on purpose: skipped while muted, lastPosition would go stale
    // and the first update afterwards would see the whole distance as one frame's movement.
    const float speed = body ? Speed(*body, dt) : 0.0f;
    if (muted || !s || !body) return;
    if (speed > moveThresholdLimit) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. With the defaults, 0.1 per second up to 0.01, full volume takes 0.1
        // seconds.
        audioLerp = std::clamp(audioLerp + dt * audioLerpInScale, 0.0f, std::max(audioVolume, 0.0f));
        s->SetVolume(audioLerp);
        if (!s->IsPlaying()) s->Play();
        return;
    }
    // Already silent, so there is nothing left to fade.
    if (s->volume <= 0) return;
    audioLerp = std::clamp(audioLerp - dt * audioLerpOutScale, 0.0f, 1.0f);
    s->SetVolume(audioLerp);
    // Playback stops only once the fade has reached zero, so the sound does not break off.
    if (audioLerp <= 0 && s->IsPlaying()) s->Stop();
}

}  // namespace game
