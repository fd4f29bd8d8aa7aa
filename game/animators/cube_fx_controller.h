#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class RigidBody;
}  // namespace engine

namespace game {

class SFXManager;

// The scraping sound of a pushable block: it swells while the block slides and dies away when it
// stops, and keeps quiet while sound effects are switched off.
class CubeFX_Controller : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CubeFX_Controller>& type);

    engine::Ref<engine::AudioSource> dragSource;  // designer-set
    float moveThresholdLimit = 0.05f;             // designer-set, metres per second
    float audioLerpInScale = 0.1f;                // designer-set
    float audioLerpOutScale = 0.1f;               // designer-set
    float audioVolume = 0.01f;                    // designer-set, the loudest it gets

    float AudioLerp() const { return audioLerp; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void SetMuted(bool value) { muted = value; }
    engine::Ref<engine::RigidBody> body;
    engine::Ref<SFXManager> sfx;
    float audioLerp = 0;
    bool muted = false;
};

}  // namespace game
