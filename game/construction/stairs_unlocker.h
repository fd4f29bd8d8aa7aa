#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/audio/sfx_clip.h"
#include "game/common/easing_type.h"
#include "game/construction/resource_consumer.h"

namespace game {

class SFXManager;

// A flight of stairs paid for like any consumer: its steps wait at `startScale` and grow one by
// one once it is complete.
class StairsUnlocker : public ResourceConsumer {
public:
    static void Describe(engine::TypeBuilder<StairsUnlocker>& type);

    std::vector<engine::Ref<engine::SceneObject>> stairs;  // designer-set, in growth order
    std::vector<engine::Ref<engine::SceneObject>> objectsToDisableOnDiscover;  // designer-set
    engine::Ref<engine::SceneObject> requirementsCanvas;   // designer-set
    bool unlockedAtStart = false;    // designer-set: while locked, the stairs can be paid for
    bool discoveredAtStart = false;  // designer-set: shown complete without being paid for
    engine::vec3 startScale{0.0f};   // designer-set: scale of each step while locked
    const SFXClip* stepSFX = nullptr;      // designer-set
    float stepAnimationDuration = 0.0f;    // designer-set, seconds
    float durationBetweenEachStep = 0.0f;  // designer-set, seconds
    EasingType unlockMotionType;           // designer-set

    void UnlockStairs(bool instant);
    void LockStairs();
    bool IsLocked() const { return isLocked; }
    bool IsGrowing() const { return IsRunning(unlocking); }

protected:
    void OnStart() override;
    void OnConsumtionComplete() override;

private:
    void SetDeliveryPointActive(bool active);
    engine::Routine UnlockingStairs();

    bool isLocked = true;
    engine::Ref<SFXManager> sfxManager;
    engine::RoutineHandle unlocking;
};

}  // namespace game
