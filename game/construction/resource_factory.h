#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/audio/sfx_clip.h"
#include "game/common/custom_trigger.h"
#include "game/resources/chunk_throw.h"
#include "game/resources/resource.h"
#include "game/resources/resource_element.h"

namespace game {

class Inventory;
class ResourceElementUI;
class SFXManager;
class VacuumCollector;

// Converts one resource into another: the player pays whole batches of the input at once, and
// the factory produces the output one unit per `spawnDuration`, as a harvestable object at its
// output point or straight into the inventory. The first factory ever used runs a short tutorial.
class ResourceFactory : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceFactory>& type);

    ResourceElement requiredResource;                      // designer-set: input and batch size
    engine::Ref<engine::SceneObject> resourceChunksTarget;  // designer-set
    const SpawnableScriptableResource* resourceToSpawn = nullptr;  // designer-set: output
    int32_t spawnAmount = 0;                               // designer-set: units per single batch
    float spawnDuration = 0.0f;                            // designer-set, seconds per unit
    engine::Ref<engine::SceneObject> resourceSpawnPosition;  // designer-set
    engine::Ref<CustomTrigger> panelTrigger;               // designer-set
    engine::Ref<CustomTrigger> providedResourcePanelTrigger;  // designer-set, optional
    bool autoAddToInventory = false;                       // designer-set
    engine::Ref<ResourceElementUI> requiredResourceUI;     // designer-set
    engine::Ref<ResourceElementUI> providedResourceUI;     // designer-set
    engine::Ref<engine::SceneObject> multiResourcePanel;   // designer-set
    engine::Ref<ResourceElementUI> multiResourcesCostUI;   // designer-set
    engine::Ref<ResourceElementUI> multiResourcesGainedUI;  // designer-set
    engine::Ref<engine::UIElement> spawningProgressUIE;    // designer-set
    engine::Ref<engine::UIText> curSpawnAmountText;        // designer-set
    engine::Ref<engine::UIImage> progressBarIMG;           // designer-set, filled image
    engine::Ref<engine::UIImage> progressSpawnedItemIMG;   // designer-set
    engine::Ref<engine::UIImage> providedResourceIcon;     // designer-set
    engine::Ref<engine::UIElement> requiredResourcesPanelUIE;  // designer-set
    engine::Ref<engine::UIElement> providedResourceUIE;    // designer-set
    engine::Color enoughResourcesColor{1, 1, 1, 1};        // designer-set
    engine::Color notEnoughResourcesColor{1, 0.3f, 0.3f, 1};  // designer-set
    engine::Ref<engine::UIElement> tutorialUIE;            // designer-set, optional
    engine::Ref<engine::ParticleSystem> spawningVFX;       // designer-set, optional
    const SFXClip* spawnSFX = nullptr;                     // designer-set

    // Pay one batch.
    void ProvideResource();
    // Pay every whole batch held (needs at least two).
    void ProvideMultiResources();
    void SpawnResource();
    void CompleteTutorial();
    void CheckTutorial();
    void UpdateRequirementsTextColors();
    void UpdateMultiResourceUIPanel();

    int CurAmountToSpawn() const { return curAmountToSpawn; }
    bool IsSpawning() const { return spawning; }
    bool TutorialComplete() const { return tutorialComplete; }
    // False (after one error line at start) when a batch is not a positive amount or the output
    // has nowhere to go: such a factory takes no payment.
    bool CanTrade() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    void OnPanelTriggerEnter(engine::Collider* other);
    void OnPanelTriggerExit(engine::Collider* other);
    void OnProvidedResourcePanelTriggerEnter(engine::Collider* other);
    void OnProvidedResourcePanelTriggerExit(engine::Collider* other);

    // Takes `batches` whole batches and queues `units`; all or nothing.
    void Pay(int batches, int units);
    int HeldInput() const;
    const Resource* OutputKind() const;
    void ShowCounter();
    engine::Routine SpawningResources();

    engine::Ref<Inventory> inventory;
    engine::Ref<VacuumCollector> vacuumCollector;
    engine::Ref<SFXManager> sfxManager;
    PoolLink resourcesPool;
    int32_t curAmountToSpawn = 0;
    bool spawning = false;
    bool tutorialComplete = false;
    bool batchValid = true;
    bool outputValid = true;
    engine::RoutineHandle spawningRoutine;
};

}  // namespace game
