#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
}  // namespace engine

namespace game {

class DinoController;

// The dinosaur's footstep loop: plays while it runs, silent while sound effects are muted.
class MountSFX : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<MountSFX>& type);

    engine::Ref<DinoController> dinoController;        // designer-set
    engine::Ref<engine::AudioSource> footStepsSource;  // designer-set

    bool IsMuted() const { return muted; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnRunBegin();
    void OnRunEnd();
    void OnSFXStateChanged(bool isMuted);
    bool muted = false;
};

}  // namespace game
