/*
 * Counts a bar's label from the number it shows to a new amount, pulses it on a gain and hides the
 * bar at zero. UpdateResourceAmount either writes the number at once or starts CountingResources,
 * and first stops a running count because both write the same label. The label's text is itself
 * the count's starting value, so an interrupted count goes on from what the player sees.
 */
#include "game/inventory/resource_bar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "game/common/ostrig_utilities.h"
#include "game/inventory/text_pulse.h"
#include "game/inventory/ui_manager.h"

namespace game {

namespace {

constexpr float kHideDelay = 0.5f;

bool ParseInt(const std::string& text, int& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    // from_chars rejects a leading plus, so one is skipped here.
    if (first < last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, out);
    // Text left over after the digits fails the parse, but out has been written by then: "12a"
    // returns false with 12 stored.
    return error == std::errc() && end == last && first != last;
}

}  // namespace

// Works from the floor, so negatives follow the same rule: -2.5 has floor -3 and fraction 0.5, and
// as -3 is odd the result is -2.
int RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double rounded = lower;
    if (fraction > 0.5) rounded = lower + 1;
    else if (fraction == 0.5) rounded = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
    // Casting a double beyond int's range is undefined, so such values stop at the limits.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

void ResourceBar::Describe(engine::TypeBuilder<ResourceBar>& type) {
    type.Field("resourceAmount", &ResourceBar::resourceAmount)
        .Field("resourceIcon", &ResourceBar::resourceIcon)
        .Field("updateSpeed", &ResourceBar::updateSpeed)
        .Field("animationScale", &ResourceBar::animationScale)
        .Method("UpdateIcon", &ResourceBar::UpdateIcon);
}

void ResourceBar::OnStart() {
    TakeScales();
    uiManager = UIManager::Instance;
}

// A bar hidden mid-pulse would otherwise come back with an enlarged number.
void ResourceBar::OnDisable() {
    if (!scalesTaken) return;
    if (engine::UIText* text = resourceAmount.Get()) text->transform.SetLocalScale(initialScale);
}

// Reads the resting scale once, before the first pulse; a reading during a pulse would make the
// enlarged size the resting one. Without a label the flag stays false, so a later call tries
// again.
void ResourceBar::TakeScales() {
    if (scalesTaken) return;
    engine::UIText* text = resourceAmount.Get();
    if (!text) return;
    scalesTaken = true;
    initialScale = text->transform.LocalScale();
    targetScale = initialScale + engine::vec3(animationScale);
}

void ResourceBar::UpdateIcon(const std::string& sprite) {
    if (engine::UIImage* image = resourceIcon.Get(); image && image->sprite != sprite)
        image->sprite = sprite;
}

void ResourceBar::ShowNumber(int value) {
    engine::UIText* text = resourceAmount.Get();
    if (!text) return;
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Assigning into the label's own string keeps a running count free of allocations.
    text->text.assign(buffer, result.ptr);
}

void ResourceBar::UpdateResourceAmount(int amount, bool instant) {
    if (!resourceAmount) {
        engine::Log::Error("ResourceBar on " + sceneObject.Path() + " has no amount text.");
        return;
    }
    if (instant) {
        // A count still running would overwrite the number set here.
        StopRoutine(countingRoutine);
        ShowNumber(amount);
        sceneObject.SetActive(amount != 0);
        return;
    }
    // Activating the bar does not make it visible while a parent is inactive, so the hierarchy is
    // checked again below.
    if (amount > 0 && !sceneObject.ActiveInHierarchy()) sceneObject.SetActive(true);
    StopRoutine(countingRoutine);
    if (!sceneObject.ActiveInHierarchy()) {
        // Nothing to animate on a bar that cannot be seen; it shows the number when it next appears.
        ShowNumber(amount);
        return;
    }
    countingRoutine = StartRoutine(CountingResources(amount));
}

// With the default 0.5 s, a count from 10 to 15 is at t = 0.5 after 0.25 s and shows 12.5 rounded
// to 12.
engine::Routine ResourceBar::CountingResources(int target) {
    const double start = engine::Time::Now();
    const double duration = updateSpeed;
    int from = target;
    if (const engine::UIText* label = resourceAmount.Get(); label && !ParseInt(label->Text(), from)) {
        engine::Log::Error("ResourceBar on " + sceneObject.Path() + " shows \"" + label->Text() +
                           "\", not a number; showing " + std::to_string(target) + " at once.");
        from = target;
    }
    while (engine::Time::Now() - start < duration) {
        const double t = std::clamp((engine::Time::Now() - start) / duration, 0.0, 1.0);
        // Subtracting as doubles keeps a wide gap between the two numbers from overflowing int.
        ShowNumber(RoundHalfEven(from + t * (static_cast<double>(target) - from)));
        co_await engine::NextFrame();
    }
    ShowNumber(target);
    if (target > from) {
        TakeScales();
        StopRoutine(pulsingRoutine);
        pulsingRoutine = StartRoutine(PulsingText(resourceAmount, initialScale, targetScale, scaleDuration));
    }
    // The handle stays set through this wait, so a new amount arriving now stops this routine
    // before it can hide the bar.
    co_await OstrigUtilities::GetWaitForSeconds(kHideDelay);
    countingRoutine.Reset();
    if (target == 0 && sceneObject.ActiveSelf()) {
        sceneObject.SetActive(false);
        UIManager* manager = uiManager.Get();
        // The reference taken in OnStart is empty if no manager existed at that moment.
        if (!manager) manager = UIManager::Instance.Get();
        if (manager) manager->CheckAvailableResources();
    }
}

}  // namespace game
