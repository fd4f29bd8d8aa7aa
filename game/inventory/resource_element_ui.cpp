/*
 * Shows a requirement text in a row and pulses it on each update. Initialize fills and shows the
 * row and records its resting scale; UpdateAmount replaces the text and restarts the pulse from
 * that scale. Pulse, setup and OnDisable share the recorded scale, so it must be read while no
 * pulse is running.
 */
#include "game/inventory/resource_element_ui.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "game/inventory/text_pulse.h"

namespace game {

void ResourceElementUI::Describe(engine::TypeBuilder<ResourceElementUI>& type) {
    type.Field("icon", &ResourceElementUI::icon)
        .Field("requiredAmountText", &ResourceElementUI::requiredAmountText)
        .Field("animationScale", &ResourceElementUI::animationScale)
        .Method("UpdateAmount", &ResourceElementUI::UpdateAmount);
}

void ResourceElementUI::Initialize(const std::string& sprite, const std::string& requirement) {
    engine::UIText* text = requiredAmountText.Get();
    if (!text) {
        engine::Log::Error("ResourceElementUI on " + sceneObject.Path() + " has no requirement text.");
        return;
    }
    // A row set up again mid-pulse must not take the enlarged size as its resting one.
    if (IsRunning(animatingTextEnumerator)) {
        StopRoutine(animatingTextEnumerator);
        text->transform.SetLocalScale(initialScale);
    }
    initialScale = text->transform.LocalScale();
    // Added per axis: a resting scale of 1 with the default 0.05 peaks at 1.05.
    targetScale = initialScale + engine::vec3(animationScale);
    initialized = true;
    if (engine::UIImage* image = icon.Get()) image->SetSprite(sprite);
    text->SetText(requirement);
    sceneObject.SetActive(true);
}

void ResourceElementUI::UpdateAmount(const std::string& amount) {
    engine::UIText* text = requiredAmountText.Get();
    if (!text) return;
    text->SetText(amount);
    // A hidden row takes the new text but no pulse.
    if (!sceneObject.ActiveInHierarchy()) return;
    // Covers a row updated without Initialize having run; its current scale becomes the resting
    // one.
    if (!initialized) {
        initialScale = text->transform.LocalScale();
        targetScale = initialScale + engine::vec3(animationScale);
        initialized = true;
    }
    // Two pulses at once would both write the scale.
    StopRoutine(animatingTextEnumerator);
    animatingTextEnumerator =
        StartRoutine(PulsingText(requiredAmountText, initialScale, targetScale, scaleDuration));
}

void ResourceElementUI::SetTextColor(engine::Color textColor) {
    if (engine::UIText* text = requiredAmountText.Get()) text->SetColor(textColor);
}

// A row hidden mid-pulse would otherwise come back enlarged.
void ResourceElementUI::OnDisable() {
    // Until a scale is recorded, initialScale is just the header's 1 and could resize the label.
    if (!initialized) return;
    if (engine::UIText* text = requiredAmountText.Get()) text->transform.SetLocalScale(initialScale);
}

}  // namespace game
