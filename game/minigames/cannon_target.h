#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"
#include "game/common/custom_object_type_trigger.h"

namespace game {

class CannonTargetsManager;

// Something a cannon ball scores on: down (its volume off) until shown, up and hittable, then
// hit or timed out and hidden again. Bullseye boards and walking creatures build on it; each
// turns its volume on as its show animation allows.
class CannonTarget : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CannonTarget>& type);

    engine::Ref<CustomObjectTypeTrigger> trigger;  // designer-set: takes cannon balls
    engine::Ref<engine::SceneObject> uiPosition;   // designer-set: where the score pops up
    bool permenantOnVisible = false;               // designer-set: once up, up until hit
    bool visibleAtStart = false;                   // designer-set
    float showAnimationDuration = 0.4f;            // designer-set, seconds
    float hideAnimationDuration = 0.4f;            // designer-set, seconds
    int score = 1;                                 // designer-set
    engine::Color scoreTextColor;                  // designer-set
    const SFXClip* showSFX = nullptr;              // designer-set
    const SFXClip* hideSFX = nullptr;              // designer-set
    const SFXClip* hitSFX = nullptr;               // designer-set
    engine::Event<> OnHit;
    engine::Event<> OnRespawn;

    // Called by the manager that lists this target.
    void InitializeTarget(CannonTargetsManager* manager);
    virtual void HideTarget();
    virtual void ShowTarget(float duration);

    bool CanBeHit() const { return canBeHit; }
    CannonTargetsManager* TargetsManager() const;
    // The volume is on: a ball passing now scores.
    bool IsHittable() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void OnRoundStart();
    virtual void OnTargetHit(engine::Collider* other);
    void SetVolumeOn(bool on);

    engine::Ref<CannonTargetsManager> targetsManager;
    bool canBeHit = false;

private:
    void ReceiveHit(engine::Collider* other) { OnTargetHit(other); }
    void RoundStarted() { OnRoundStart(); }
};

}  // namespace game
