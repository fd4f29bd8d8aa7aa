#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "game/audio/sfx_clip.h"
#include "game/common/rotator.h"
#include "game/construction/resource_consumer.h"

namespace game {

class VacuumUpgradesManager;

// A shop that sells the vacuum's next upgrade, paid for like any consumer: its requirements are
// that upgrade's cost. It sells one upgrade per level visit and never beyond `maxUpgradeLevel`.
class VacuumUpgradeShop : public ResourceConsumer {
public:
    static void Describe(engine::TypeBuilder<VacuumUpgradeShop>& type);

    int32_t maxUpgradeLevel = 1;  // designer-set: highest vacuum level sold here, 1..upgrades
    engine::Ref<engine::SceneObject> upgradeAvailableIndicator;  // designer-set
    engine::Ref<engine::UIElement> outsideUIE;                   // designer-set
    engine::Ref<engine::UIElement> maxUpgradeUIE;                // designer-set
    engine::Ref<engine::UIImage> upgradeIMG;                     // designer-set
    engine::Ref<engine::UIImage> outsideUpgradeIMG;              // designer-set
    engine::Ref<engine::SceneObject> shopVisualsHolderTransform;  // designer-set
    engine::Ref<Rotator> shopClock;                              // designer-set
    engine::Ref<engine::AudioSource> steamSoundSource;           // designer-set
    const SFXClip* upgradeSFX = nullptr;                         // designer-set
    engine::Ref<engine::ParticleSystem> upgradeVFX;              // designer-set
    float upgradeEffectDuration = 1.0f;                          // designer-set, seconds
    int32_t timesToPlayAnimation = 3;                            // designer-set, squash half-cycles
    float minScale = 0.97f;                                      // designer-set

    void Initialize(std::string saveId, std::string gameId) override;
    // Sells the next upgrade (also run on completion).
    void Upgrade();
    bool ReachedMaxUpgrade() const;
    bool IsPlayingEffect() const { return IsRunning(upgradeEffect); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnEnter(engine::Collider* other) override;
    void OnStay(engine::Collider* other) override;
    void OnPanelTriggerEnter(engine::Collider* other) override;
    void OnPanelTriggerExit(engine::Collider* other) override;
    void OnConsumtionComplete() override;

private:
    void UpdateUpgradeUI();
    void OnVacuumUpgraded();
    void CheckMaxUpgradeLevel();
    engine::Routine UpgradeEffect();
    engine::Routine ScalingShop(engine::vec3 target, float duration);

    engine::Ref<VacuumUpgradesManager> vacuumUpgradesManager;
    engine::Ref<VacuumUpgradesManager> listenedManager;
    engine::ListenerId upgradeListener = 0;
    engine::vec3 minTargetScale{1.0f, 0.97f, 1.0f};
    bool levelChecked = false;
    engine::RoutineHandle upgradeEffect;
};

}  // namespace game
