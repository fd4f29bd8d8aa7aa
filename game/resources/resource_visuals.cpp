/*
 * Shows a resource object's stock through scale animations and model swaps. The base class listens
 * to the harvest and restock events while enabled and forwards them to HandleHarvest and
 * HandleRestock, which the three variants fill in: one swaps stage models, one shrinks its parts
 * together, one shrinks them in turn. The handlers store the new amounts first, because the stage
 * and scale calculations read them from the shared fields. Routines spread the changes over frames
 * and finish by writing the exact target.
 */
#include "game/resources/resource_visuals.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/common/ostrig_utilities.h"
#include "game/resources/resource_object.h"
#include "game/vacuum/attractable.h"

namespace game {

namespace {

using engine::vec3;

// Fraction of the duration elapsed, from 0 to 1. The duration must be above zero; callers ensure
// this by asking only inside a loop that runs while the elapsed time is below it.
float Progress(double start, float duration) {
    return static_cast<float>(std::clamp((engine::Time::Now() - start) / duration, 0.0, 1.0));
}

// Limits the value to the range from `low` to 1. A minimum above 1 counts as 1, so the two bounds
// cannot cross: 0.1 with a minimum of 0.3 gives 0.3, and a minimum of 1.5 gives 1.
float ClampScale(float value, float low) {
    low = std::min(low, 1.0f);
    return std::min(std::max(value, low), 1.0f);
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Common

void ResourceVisualsBase::Describe(engine::TypeBuilder<ResourceVisualsBase>& type) {
    type.Field("resource", &ResourceVisualsBase::resource)
        .Field("harvestAnimationDuration", &ResourceVisualsBase::harvestAnimationDuration)
        .Field("restockAnimationDuration", &ResourceVisualsBase::restockAnimationDuration)
        .Field("restockMotion", &ResourceVisualsBase::restockMotion);
}

void ResourceVisualsBase::OnEnable() {
    ResourceObject* target = resource.Get();
    if (!target) {
        engine::Log::Warning(std::string(TypeName()) + " on " + sceneObject.Path() +
                             " has no resource object to follow.");
        return;
    }
    target->OnResourceHarvest.AddListener(this, &ResourceVisualsBase::OnResourceHarvest);
    target->OnResourceRestocked.AddListener(this, &ResourceVisualsBase::OnResourceRestocked);
    // Remembers which object was subscribed to, so OnDisable detaches from that one even if
    // `resource` has been pointed elsewhere meanwhile.
    listenedResource = target;
}

void ResourceVisualsBase::OnDisable() {
    if (ResourceObject* target = listenedResource.Get()) {
        target->OnResourceHarvest.RemoveListener(this, &ResourceVisualsBase::OnResourceHarvest);
        target->OnResourceRestocked.RemoveListener(this, &ResourceVisualsBase::OnResourceRestocked);
    }
    listenedResource.Reset();
}

// The size to pulse back to is the object's as placed: taken before a restock heard ahead of the
// start can have begun growing it from nothing.
void ResourceVisualsBase::OnCreate() { initialScale = transform.LocalScale(); }

void ResourceVisualsBase::OnStart() {
    // Both amounts start at the full stock, and StartStep needs them in place to choose the first
    // look.
    if (const ResourceObject* target = resource.Get()) totalAmount = curAmount = target->GetTotalAmount();
    StartStep();
}

void ResourceVisualsBase::OnResourceHarvest(int remaining, int total) { HandleHarvest(remaining, total); }

void ResourceVisualsBase::OnResourceRestocked(ResourceObject* restocked) {
    // A restock can come before this look has started (a bonus area fills up as its level
    // loads): the full stock is the object's, not the zero not yet read.
    if (totalAmount <= 0 && restocked) totalAmount = restocked->GetTotalAmount();
    HandleRestock();
}

void ResourceVisualsBase::RestartHarvestPulse(vec3 peak) {
    // Two pulses at once would both write this object's scale; the new one takes over from
    // whatever size the old one had reached.
    StopRoutine(harvestPulse);
    harvestPulse = StartRoutine(PulsingHarvest(peak));
}

// Swells to the peak in the first half of the duration and returns in the second, so 0.2 seconds
// gives 0.1 each way. The way back aims at initialScale rather than the size at the start of the
// pulse, so interrupted pulses do not make the object drift. A duration of zero skips both loops
// and leaves the object at initialScale.
engine::Routine ResourceVisualsBase::PulsingHarvest(vec3 peak) {
    const float half = harvestAnimationDuration * 0.5f;
    for (int leg = 0; leg < 2; ++leg) {
        const vec3 from = leg == 0 ? transform.LocalScale() : peak;
        const vec3 to = leg == 0 ? peak : initialScale;
        const double start = engine::Time::Now();
        while (engine::Time::Now() - start < half) {
            transform.SetLocalScale(from + (to - from) * Progress(start, half));
            co_await engine::NextFrame();
        }
        transform.SetLocalScale(to);
    }
}

// Ignores a null target. The routine's handle is not kept, so growths on several objects can run
// side by side.
void ResourceVisualsBase::StartRestockGrowth(engine::SceneObject* target, vec3 from, vec3 to) {
    if (target) StartRoutine(GrowingBack(target, from, to));
}

// The reference is resolved again each frame because the target may disappear between frames. The
// curve gives the share of the way covered: from 0 to 2, a curve value of 0.5 gives a scale of 1.
// The last write sets `to` whatever value the curve ends on.
engine::Routine ResourceVisualsBase::GrowingBack(engine::Ref<engine::SceneObject> target, vec3 from, vec3 to) {
    const double start = engine::Time::Now();
    while (engine::Time::Now() - start < restockAnimationDuration) {
        const float t = static_cast<float>((engine::Time::Now() - start) / restockAnimationDuration);
        if (engine::SceneObject* o = target.Get()) o->transform.SetLocalScale(from + restockMotion.Evaluate(t) * (to - from));
        co_await engine::NextFrame();
    }
    if (engine::SceneObject* o = target.Get()) o->transform.SetLocalScale(to);
}

// ----------------------------------------------------------------------------------------------
// Stage models

void ResourceVisualsHandler::Describe(engine::TypeBuilder<ResourceVisualsHandler>& type) {
    type.Base<ResourceVisualsBase>()
        .Field("resourceParts", &ResourceVisualsHandler::resourceParts)
        .Field("targetScale", &ResourceVisualsHandler::targetScale);
}

// Reserves the last part for an empty stock and spreads the others over the rest. With 4 parts and
// a total of 10, 9 left gives 0.2 and stage 0, 5 left gives stage 1, 2 left gives 1.6 and stage 2,
// and 0 left gives stage 3. The early returns also mean that Remap is reached only with a total
// above zero.
int ResourceVisualsHandler::ChooseStage(int remaining, int total, int partCount) {
    if (partCount < 2) return 0;
    if (remaining <= 0) return partCount - 1;
    if (remaining >= total) return 0;
    const float stage = OstrigUtilities::Remap(static_cast<float>(total - remaining), 0.0f,
                                               static_cast<float>(total), 0.0f,
                                               static_cast<float>(partCount - 2));
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    return std::clamp(static_cast<int>(std::nearbyint(stage)), 0, partCount - 1);
}

void ResourceVisualsHandler::HandleHarvest(int remaining, int total) {
    curAmount = remaining;
    totalAmount = total;
    RestartHarvestPulse(targetScale);
    ShowStage();
}

void ResourceVisualsHandler::HandleRestock() {
    curAmount = totalAmount;
    // Grows the whole object from nothing, and only when there are stages to swap; the part for a
    // full stock is switched on below while the object is still small.
    if (resourceParts.size() >= 2) StartRestockGrowth(&sceneObject, vec3(0), initialScale);
    ShowStage();
}

void ResourceVisualsHandler::StartStep() {
    // Assumes the first part is the visible one as placed. ShowStage switches just the old and the
    // new part, so the others have to be placed inactive.
    curActivePartIndex = 0;
    ShowStage();
}

void ResourceVisualsHandler::ShowStage() {
    const int count = static_cast<int>(resourceParts.size());
    if (count < 2) return;
    const int stage = ChooseStage(curAmount, totalAmount, count);
    // Portions that stay within one stage leave the models alone, along with the bend they carry.
    if (stage == curActivePartIndex) return;
    engine::SceneObject* oldPart = resourceParts[static_cast<size_t>(curActivePartIndex)].Get();
    engine::SceneObject* newPart = resourceParts[static_cast<size_t>(stage)].Get();
    // The swapped-in model takes over the bend before the old one is switched off and releases it.
    if (Attractable* incoming = newPart ? newPart->GetComponentInChildren<Attractable>(true) : nullptr) {
        Attractable* outgoing = oldPart ? oldPart->GetComponentInChildren<Attractable>(true) : nullptr;
        if (outgoing) incoming->CopyAttractableAttributes(outgoing);
        else incoming->ResetAttraction();
    }
    if (oldPart) oldPart->SetActive(false);
    if (newPart) newPart->SetActive(true);
    // Moves on even if the new entry is empty, so the next swap starts from the right stage.
    curActivePartIndex = stage;
}

// ----------------------------------------------------------------------------------------------
// Parts shrinking together

void ResourceVisualsHandlerCustom::Describe(engine::TypeBuilder<ResourceVisualsHandlerCustom>& type) {
    type.Base<ResourceVisualsBase>()
        .Field("resourceParts", &ResourceVisualsHandlerCustom::resourceParts)
        .Field("partsScaleDuration", &ResourceVisualsHandlerCustom::partsScaleDuration)
        .Field("minPartsScale", &ResourceVisualsHandlerCustom::minPartsScale)
        .Field("useHarvestAnimation", &ResourceVisualsHandlerCustom::useHarvestAnimation)
        .Field("usePerPartAnimations", &ResourceVisualsHandlerCustom::usePerPartAnimations)
        .Field("targetHarvestScale", &ResourceVisualsHandlerCustom::targetHarvestScale);
}

// An empty stock gives 0 even when a minimum is set; the minimum holds only while something is
// left. With a minimum of 0.5, 8 of 10 gives 0.8, 3 of 10 gives 0.5 and 0 of 10 gives 0.
float ResourceVisualsHandlerCustom::PartsScaleFor(int remaining, int total, float minScale) {
    if (remaining <= 0) return 0.0f;
    if (remaining >= total) return 1.0f;
    return ClampScale(static_cast<float>(remaining) / static_cast<float>(total), minScale);
}

void ResourceVisualsHandlerCustom::HandleHarvest(int remaining, int total) {
    curAmount = remaining;
    totalAmount = total;
    // The pulse scales this component's own object, while the rescale below writes to the listed
    // parts, so each has its own switch.
    if (useHarvestAnimation) RestartHarvestPulse(targetHarvestScale);
    if (!resourceParts.empty() && usePerPartAnimations) RescaleParts();
}

void ResourceVisualsHandlerCustom::HandleRestock() {
    // Has to come before RescaleParts, which then aims at the full scale and replaces a shrink
    // still under way.
    curAmount = totalAmount;
    if (resourceParts.empty()) return;
    StartRoutine(GrowingPartsBack());
    if (usePerPartAnimations) RescaleParts();
}

void ResourceVisualsHandlerCustom::StartStep() {
    // The first rescale starts from here rather than from the parts' placed scales, so with a full
    // stock the parts are set to 1.
    curPartsScale = vec3(1);
    if (!resourceParts.empty() && usePerPartAnimations) RescaleParts();
}

void ResourceVisualsHandlerCustom::RescaleParts() {
    const vec3 target(PartsScaleFor(curAmount, totalAmount, minPartsScale));
    // One handle covers all the parts, so a new portion replaces the running rescale instead of
    // competing with it.
    StopRoutine(scalingParts);
    scalingParts = StartRoutine(ScalingParts(target));
}

engine::Routine ResourceVisualsHandlerCustom::ScalingParts(vec3 target) {
    // From the last completed scale, so an interrupted rescale does not compound.
    const vec3 from = curPartsScale;
    const double start = engine::Time::Now();
    while (engine::Time::Now() - start < partsScaleDuration) {
        const vec3 scale = from + (target - from) * Progress(start, partsScaleDuration);
        for (const auto& part : resourceParts)
            if (engine::SceneObject* o = part.Get()) o->transform.SetLocalScale(scale);
        co_await engine::NextFrame();
    }
    for (const auto& part : resourceParts)
        if (engine::SceneObject* o = part.Get()) o->transform.SetLocalScale(target);
    // Updated only on completion: a rescale from 1 to 0.8 that is cut short at 0.9 leaves 1 here,
    // and the next one starts from 1.
    curPartsScale = target;
}

engine::Routine ResourceVisualsHandlerCustom::GrowingPartsBack() {
    const double start = engine::Time::Now();
    while (engine::Time::Now() - start < restockAnimationDuration) {
        const float t = static_cast<float>((engine::Time::Now() - start) / restockAnimationDuration);
        // The curve value is used directly as the scale, so the parts grow in step whatever size
        // each had before.
        const vec3 scale(restockMotion.Evaluate(t));
        for (const auto& part : resourceParts)
            if (engine::SceneObject* o = part.Get()) o->transform.SetLocalScale(scale);
        co_await engine::NextFrame();
    }
    for (const auto& part : resourceParts)
        if (engine::SceneObject* o = part.Get()) o->transform.SetLocalScale(vec3(1));
    // Tells the next shrink that the parts are back at full size.
    curPartsScale = vec3(1);
}

// ----------------------------------------------------------------------------------------------
// Parts shrinking one after another

void ResourcePart::Describe(engine::TypeBuilder<ResourcePart>& type) {
    type.Field("resourcePartGO", &ResourcePart::resourcePartGO).Field("minScale", &ResourcePart::minScale);
}

void ResourceVisualsHandlerMultiScale::Describe(engine::TypeBuilder<ResourceVisualsHandlerMultiScale>& type) {
    type.Base<ResourceVisualsBase>()
        .Field("resourceParts", &ResourceVisualsHandlerMultiScale::resourceParts)
        .Field("partsScaleDuration", &ResourceVisualsHandlerMultiScale::partsScaleDuration)
        .Field("scaleToZeroOnDeplet", &ResourceVisualsHandlerMultiScale::scaleToZeroOnDeplet)
        .Field("useHarvestAnimation", &ResourceVisualsHandlerMultiScale::useHarvestAnimation)
        .Field("usePerPartAnimations", &ResourceVisualsHandlerMultiScale::usePerPartAnimations)
        .Field("targetHarvestScale", &ResourceVisualsHandlerMultiScale::targetHarvestScale);
}

// Splits the stock into equal shares, one per part: a total of 12 over 3 parts gives 4 each. An
// empty list gets 0 instead of a division by zero.
void ResourceVisualsHandlerMultiScale::SetThresholds(int remaining, int total) {
    curScaleThreshold = static_cast<float>(remaining);
    perTargetScaleThreshold =
        resourceParts.empty() ? 0.0f : static_cast<float>(total) / static_cast<float>(resourceParts.size());
}

void ResourceVisualsHandlerMultiScale::HandleHarvest(int remaining, int total) {
    curAmount = remaining;
    totalAmount = total;
    // Must run before RescaleParts, which takes both the remaining stock and the share size from
    // these fields.
    SetThresholds(remaining, total);
    if (useHarvestAnimation) RestartHarvestPulse(targetHarvestScale);
    if (!resourceParts.empty() && usePerPartAnimations) RescaleParts();
}

void ResourceVisualsHandlerMultiScale::HandleRestock() {
    curAmount = totalAmount;
    curScaleThreshold = static_cast<float>(totalAmount);
    if (resourceParts.empty()) return;
    // Each part grows from its present scale, since some may be at their minimum while others are
    // still untouched.
    for (const ResourcePart& part : resourceParts)
        if (engine::SceneObject* o = part.resourcePartGO.Get())
            StartRestockGrowth(o, o->transform.LocalScale(), vec3(1));
    if (usePerPartAnimations) RescaleParts();
}

void ResourceVisualsHandlerMultiScale::StartStep() {
    SetThresholds(totalAmount, totalAmount);
    if (!resourceParts.empty() && usePerPartAnimations) RescaleParts();
}

// Part i stands for the stock between share * i and share * (i + 1), so the last part in the list
// shrinks first. With a total of 12, 3 parts and 6 left, part 2 (8 to 12) goes to its minScale,
// part 1 (4 to 8) is half used and with a minScale of 0.2 goes to 0.6, and part 0 (0 to 4) is left
// alone.
void ResourceVisualsHandlerMultiScale::RescaleParts() {
    const float threshold = curScaleThreshold;
    const float share = perTargetScaleThreshold;
    for (size_t i = 0; i < resourceParts.size(); ++i) {
        const ResourcePart& part = resourceParts[i];
        engine::SceneObject* o = part.resourcePartGO.Get();
        if (!o) continue;
        const float bottom = share * static_cast<float>(i);
        const float top = share * static_cast<float>(i + 1);
        if (threshold >= top) continue;  // its share is untouched
        float target;
        if (threshold >= bottom) {
            // An empty stock puts the threshold at 0, which is the bottom of part 0; the parts
            // above it take the other branch and go to their minScale.
            if (curAmount <= 0 && scaleToZeroOnDeplet) target = 0.0f;
            else if (curAmount >= totalAmount) target = 1.0f;
            else target = ClampScale(OstrigUtilities::Remap(threshold, top, bottom, 1.0f, part.minScale), part.minScale);
        } else {
            target = part.minScale;
            const vec3 d = o->transform.LocalScale() - vec3(target);
            // The squared distance is compared, so this means closer than 0.00001. A part already
            // at its minimum then gets no new routine on each later portion.
            if (glm::dot(d, d) < 1e-10f) continue;
        }
        StartRoutine(ScalingPart(o, vec3(target)));
    }
}

// Starts from the part's actual scale, unlike ScalingParts, because parts here shrink at different
// times and share no common scale. The part is looked up again each frame, and if it is gone the
// remaining writes are skipped.
engine::Routine ResourceVisualsHandlerMultiScale::ScalingPart(engine::Ref<engine::SceneObject> part, vec3 target) {
    engine::SceneObject* o = part.Get();
    if (!o) co_return;
    const vec3 from = o->transform.LocalScale();
    const double start = engine::Time::Now();
    while (engine::Time::Now() - start < partsScaleDuration) {
        if (engine::SceneObject* p = part.Get()) p->transform.SetLocalScale(from + (target - from) * Progress(start, partsScaleDuration));
        co_await engine::NextFrame();
    }
    if (engine::SceneObject* p = part.Get()) p->transform.SetLocalScale(target);
}

}  // namespace game
