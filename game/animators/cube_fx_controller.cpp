/*
 * Turns a rigid body's speed into the volume of a looping drag sound. Each frame a level is raised
 * while the body moves faster than a threshold and lowered otherwise, then copied to the audio
 * source, which is started and stopped to match. The mute state comes from the effects manager,
 * read once at start and then kept current by its event.
 */
#include "game/animators/cube_fx_controller.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/type_registry.h"
#include "game/audio/sfx_manager.h"

namespace game {

void CubeFX_Controller::Describe(engine::TypeBuilder<CubeFX_Controller>& type) {
    type.Field("dragSource", &CubeFX_Controller::dragSource)
        .Field("moveThresholdLimit", &CubeFX_Controller::moveThresholdLimit)
        .Field("audioLerpInScale", &CubeFX_Controller::audioLerpInScale)
        .Field("audioLerpOutScale", &CubeFX_Controller::audioLerpOutScale)
        .Field("audioVolume", &CubeFX_Controller::audioVolume);
}

void CubeFX_Controller::OnCreate() { body = sceneObject.GetComponent<engine::RigidBody>(); }

void CubeFX_Controller::OnStart() {
    if (SFXManager* manager = SFXManager::Instance.Get()) {
        sfx = manager;
        manager->OnSFXStateChanged.AddListener(this, &CubeFX_Controller::SetMuted);
        // The event reports changes, so the state at this moment has to be read directly.
        muted = manager->IsMuted();
    }
}

void CubeFX_Controller::OnDisable() {
    // Uses the manager remembered in OnStart, not the current Instance, so the listener is removed
    // from the one it was added to.
    if (SFXManager* manager = sfx.Get()) manager->OnSFXStateChanged.RemoveListener(this, &CubeFX_Controller::SetMuted);
    sfx.Reset();
}

void CubeFX_Controller::OnUpdate() {
    engine::AudioSource* source = dragSource.Get();
    engine::RigidBody* rb = body.Get();
    if (muted || !source || !rb) return;
    const float dt = engine::Time::DeltaTime();
    if (glm::length(rb->Velocity()) > moveThresholdLimit) {
        // With the defaults the level climbs 0.1 per second and reaches the 0.01 cap after a tenth
        // of a second. The inner max keeps the upper bound from falling below the lower one, which
        // clamp does not allow.
        audioLerp = std::clamp(audioLerp + dt * audioLerpInScale, 0.0f, std::max(audioVolume, 0.0f));
        source->volume = audioLerp;
        if (!source->IsPlaying()) source->Play();
        return;
    }
    // Once a fade has reached zero there is nothing left to do, so Stop is not called again on
    // each frame at rest.
    if (source->volume <= 0) return;
    audioLerp = std::clamp(audioLerp - dt * audioLerpOutScale, 0.0f, 1.0f);
    source->volume = audioLerp;
    if (audioLerp <= 0) source->Stop();
}

}  // namespace game
