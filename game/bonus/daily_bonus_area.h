#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/common/custom_trigger.h"
#include "game/flow/checkpoint.h"
#include "game/flow/checkpoints_manager.h"
#include "game/resources/resource_object.h"

namespace game {

class SFXClip;

// A place of its own in the level, full of resources, reached through a portal that grows out of
// the ground by its checkpoint on a bonus day; an exit portal inside brings the player back to
// that checkpoint.
class DailyBonusArea : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DailyBonusArea>& type);

    int32_t index_ = 0;                                  // designer-set
    engine::Ref<Checkpoint> areaCheckpoint;              // designer-set
    engine::Ref<engine::SceneObject> areaSpawnPoint;     // designer-set
    engine::Ref<CustomTrigger> entranceTrigger;          // designer-set
    engine::Ref<CustomTrigger> exitTrigger;              // designer-set
    engine::Ref<engine::SceneObject> entranceGO;         // designer-set
    engine::Ref<engine::SceneObject> exitGO;             // designer-set
    std::vector<engine::Ref<ResourceObject>> resources;  // designer-set
    float blinkInDuration = 0.3f;                        // designer-set, seconds
    float blinkOutDuration = 0.3f;                       // designer-set, seconds
    float remainInBlinkDuration = 0.2f;                  // designer-set, seconds
    float portalShowingDuration = 1.0f;                  // designer-set, seconds
    const SFXClip* enterPortalSFX = nullptr;             // designer-set
    engine::Event<> OnPortalOpen;
    engine::Event<> OnAreaEnter;
    engine::Event<> OnAreaExit;

    void ShowEntrance();
    void HideEntrance();
    void RefillResources();
    Checkpoint* GetCheckpoint() const { return areaCheckpoint.Get(); }
    void TeleportToBonusArea(engine::Collider* other);
    void TeleportToCheckPoint(engine::Collider* other);

    bool IsPlayerInside() const { return playerInsidePortal; }
    bool IsTeleporting() const { return teleporting; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Teleport(bool inside);
    engine::Routine GrowingEntrance();

    bool playerInsidePortal = false;
    bool teleporting = false;
    engine::RoutineHandle growing;
};

}  // namespace game
