#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/common/easing_type.h"

namespace game {

class ResourceObject;

// What the three resource looks have in common: they follow one resource object's harvest and
// restock events, can pulse the whole object on a harvest and grow parts back on a restock.
class ResourceVisualsBase : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceVisualsBase>& type);

    engine::Ref<ResourceObject> resource;   // designer-set
    float harvestAnimationDuration = 0.2f;  // designer-set, seconds of a whole pulse
    float restockAnimationDuration = 0.5f;  // designer-set, seconds
    EasingType restockMotion;               // designer-set

    int GetTotalAmount() const { return totalAmount; }
    int GetCurAmount() const { return curAmount; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    virtual void HandleHarvest(int remaining, int total) = 0;
    virtual void HandleRestock() = 0;
    virtual void StartStep() = 0;

    // Stops a running pulse; from the scale shown to `peak` and back to `initialScale`.
    void RestartHarvestPulse(engine::vec3 peak);
    // An untracked eased growth of `target`'s local scale; several may overlap.
    void StartRestockGrowth(engine::SceneObject* target, engine::vec3 from, engine::vec3 to);

    int totalAmount = 0;
    int curAmount = 0;
    engine::vec3 initialScale{1};

private:
    void OnResourceHarvest(int remaining, int total);
    void OnResourceRestocked(ResourceObject* restocked);
    engine::Routine PulsingHarvest(engine::vec3 peak);
    engine::Routine GrowingBack(engine::Ref<engine::SceneObject> target, engine::vec3 from, engine::vec3 to);

    engine::Ref<ResourceObject> listenedResource;
    engine::RoutineHandle harvestPulse;
};

// Swaps whole models, one per stage: index 0 the full look, the last the empty look, those
// between the intermediate stages.
class ResourceVisualsHandler : public ResourceVisualsBase {
public:
    static void Describe(engine::TypeBuilder<ResourceVisualsHandler>& type);

    std::vector<engine::Ref<engine::SceneObject>> resourceParts;  // designer-set
    engine::vec3 targetScale{1.1f};                                // designer-set, pulse peak

    int GetCurActivePartIndex() const { return curActivePartIndex; }
    // The stage shown for a remaining stock out of `total` with `partCount` models.
    static int ChooseStage(int remaining, int total, int partCount);

protected:
    void HandleHarvest(int remaining, int total) override;
    void HandleRestock() override;
    void StartStep() override;

private:
    void ShowStage();

    int curActivePartIndex = 0;
};

// Shrinks all its parts together in proportion to the remaining stock.
class ResourceVisualsHandlerCustom : public ResourceVisualsBase {
public:
    static void Describe(engine::TypeBuilder<ResourceVisualsHandlerCustom>& type);

    std::vector<engine::Ref<engine::SceneObject>> resourceParts;  // designer-set
    float partsScaleDuration = 0.2f;                               // designer-set, seconds
    float minPartsScale = 0.2f;              // designer-set; smallest while any stock remains
    bool useHarvestAnimation = false;        // designer-set
    bool usePerPartAnimations = false;       // designer-set
    engine::vec3 targetHarvestScale{1.1f};  // designer-set, pulse peak

    engine::vec3 GetCurPartsScale() const { return curPartsScale; }
    // The common scale of the parts for a remaining stock out of `total`.
    static float PartsScaleFor(int remaining, int total, float minPartsScale);

protected:
    void HandleHarvest(int remaining, int total) override;
    void HandleRestock() override;
    void StartStep() override;

private:
    void RescaleParts();
    engine::Routine ScalingParts(engine::vec3 target);
    engine::Routine GrowingPartsBack();

    engine::vec3 curPartsScale{1};
    engine::RoutineHandle scalingParts;
};

// One part of a multi-scale look and the scale it rests at once its share of stock is gone.
struct ResourcePart {
    static void Describe(engine::TypeBuilder<ResourcePart>& type);
    engine::Ref<engine::SceneObject> resourcePartGO;
    float minScale = 0.2f;
};

// Shrinks its parts one after another, the highest index first, each over its own equal share
// of the stock.
class ResourceVisualsHandlerMultiScale : public ResourceVisualsBase {
public:
    static void Describe(engine::TypeBuilder<ResourceVisualsHandlerMultiScale>& type);

    std::vector<ResourcePart> resourceParts;  // designer-set
    float partsScaleDuration = 0.2f;          // designer-set, seconds
    bool scaleToZeroOnDeplet = true;          // designer-set
    bool useHarvestAnimation = false;         // designer-set
    bool usePerPartAnimations = false;        // designer-set
    engine::vec3 targetHarvestScale{1.1f};   // designer-set, pulse peak

protected:
    void HandleHarvest(int remaining, int total) override;
    void HandleRestock() override;
    void StartStep() override;

private:
    void SetThresholds(int remaining, int total);
    void RescaleParts();
    engine::Routine ScalingPart(engine::Ref<engine::SceneObject> part, engine::vec3 target);

    float curScaleThreshold = 0;
    float perTargetScaleThreshold = 0;
};

}  // namespace game
