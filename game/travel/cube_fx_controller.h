#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class RigidBody;
}  // namespace engine

namespace game {

// The drag sound of something that moves about (a pushed block, a rolling cart): fades in while
// its body moves faster than a threshold and fades out when it stops; silent while sound
// effects are muted.
class CubeFX_Controller : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CubeFX_Controller>& type);

    engine::Ref<engine::AudioSource> audioSource;  // designer-set: the drag sound
    float moveThresholdLimit = 0.05f;              // designer-set, m/s
    float audioLerpInScale = 0.1f;                 // designer-set, volume per second
    float audioLerpOutScale = 0.1f;                // designer-set, volume per second
    float audioVolume = 0.01f;                     // designer-set: the loudest it gets

    bool IsMuted() const { return muted; }
    float CurrentVolume() const { return audioLerp; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnSFXStateChanged(bool isMuted);
    float Speed(const engine::RigidBody& body, float dt);

    engine::Ref<engine::RigidBody> rb;
    engine::vec3 lastPosition{0};
    float audioLerp = 0;
    bool muted = false;
};

}  // namespace game
