#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/common/easing_type.h"
#include "game/construction/resource_consumer.h"

namespace game {

// One area of a level's chain: locked (nothing shown), unlocked (open for delivery, ground still
// hidden) or discovered (ground shown). Completing it grows its ground and opens the next areas;
// a complete area is rebuilt discovered on every level load and re-opens its next areas.
class Area : public ResourceConsumer {
public:
    static void Describe(engine::TypeBuilder<Area>& type);

    std::vector<engine::Ref<Area>> nextAreasToUnlock;     // designer-set: opened when discovered
    std::vector<engine::Ref<Area>> nextAreasToDiscover;   // designer-set: discovered together
    std::vector<engine::Ref<engine::SceneObject>> objectsToDisableOnDiscover;  // designer-set
    engine::Ref<engine::SceneObject> groundHolder;        // designer-set
    engine::Ref<engine::SceneObject> requirementsCanvas;  // designer-set
    bool unlockedAtStart = false;                         // designer-set
    bool lockedAtStart = false;                           // designer-set
    float unlockDuration = 0.0f;                          // designer-set, seconds
    EasingType unlockMotionType;                          // designer-set

    // `instant` skips the ground's growth.
    void DiscoverArea(bool instant);
    // Opens the area for delivery; `instant` is accepted for events and ignored.
    void UnlockArea(bool instant);
    void LockArea();

    bool IsLocked() const { return isLocked; }
    bool IsDiscovered() const { return isDiscovered; }

    static constexpr float groundStartHeight = 0.1f;  // vertical scale the ground grows from

protected:
    void OnStart() override;
    void OnConsumtionComplete() override;

private:
    void HideDeliveryPoint();
    // What happens a quarter of the way through the growth (or at once when instant).
    void OpenFollowers(bool instant);
    engine::Routine DiscoveringArea();

    bool isLocked = false;
    bool isDiscovered = false;
    engine::RoutineHandle discovering;
};

}  // namespace game
