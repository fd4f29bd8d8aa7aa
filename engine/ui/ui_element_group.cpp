/*
 * Runs the show and hide animations of a set of elements as one, sharing a phase and a countdown.
 * Show and Hide flip the flag, raise the start event, start the elements and set the countdown to
 * the longest duration. OnUpdate runs it down, and Finish ends the phase and raises the completion
 * event. A phase cut off by OnDisable ends through Finish as well.
 */
#include "engine/ui/ui_element_group.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_element.h"

namespace engine {

void UIElementGroup::Describe(TypeBuilder<UIElementGroup>& type) {
    type.Field("elements", &UIElementGroup::elements)
        .Event("OnShow", &UIElementGroup::OnShow)
        .Event("OnHide", &UIElementGroup::OnHide)
        .Event("OnShowComplete", &UIElementGroup::OnShowComplete)
        .Event("OnHideComplete", &UIElementGroup::OnHideComplete)
        .Method("Show", &UIElementGroup::Show)
        .Method("Hide", &UIElementGroup::Hide)
        .Method("ShowImmediately", &UIElementGroup::ShowImmediately)
        .Method("HideImmediately", &UIElementGroup::HideImmediately);
}

bool UIElementGroup::IsVisible() const { return visible && sceneObject.ActiveSelf(); }

void UIElementGroup::Collect() {
    if (collected) return;
    // Set even when nothing is found, so the search runs once and elements added below later are
    // not picked up.
    collected = true;
    if (!elements.empty()) return;
    std::vector<UIElement*> found;
    sceneObject.GetComponentsInChildren<UIElement>(found, true);
    elements.assign(found.begin(), found.end());
}

float UIElementGroup::ShowDuration() {
    Collect();
    float longest = 0;
    for (const auto& e : elements)
        if (const UIElement* el = e.Get()) longest = std::max(longest, el->ShowDuration());
    return longest;
}

float UIElementGroup::HideDuration() {
    Collect();
    float longest = 0;
    for (const auto& e : elements)
        if (const UIElement* el = e.Get()) longest = std::max(longest, el->HideDuration());
    return longest;
}

void UIElementGroup::Finish() {
    const Phase ended = phase;
    // Idle comes before the deactivation and the events: an OnDisable reached from
    // SetActive(false) then finds nothing to finish, and a handler may start a new phase.
    phase = Phase::Idle;
    if (ended == Phase::Showing) {
        OnShowComplete.Invoke();
    } else if (ended == Phase::Hiding) {
        sceneObject.SetActive(false);
        OnHideComplete.Invoke();
    }
}

void UIElementGroup::Show(bool instant) {
    Collect();
    if (IsVisible()) {
        if (instant && phase == Phase::Showing) {
            for (const auto& e : elements)
                if (UIElement* el = e.Get()) el->Show(true);
            Finish();
        }
        return;
    }
    visible = true;
    // Drops a hide still running; its OnHideComplete is not raised.
    phase = Phase::Idle;
    sceneObject.SetActive(true);
    OnShow.Invoke();
    // An OnShow handler may have hidden the group again; going on would show elements of a hidden
    // group.
    if (!IsVisible()) return;
    for (const auto& e : elements)
        if (UIElement* el = e.Get()) el->Show(instant);
    phase = Phase::Showing;
    // Elements taking 0.2 and 0.5 seconds give a countdown of 0.5.
    remaining = ShowDuration();
    if (instant || remaining <= 0 || !sceneObject.ActiveInHierarchy()) Finish();
}

void UIElementGroup::Hide(bool instant) {
    Collect();
    if (!IsVisible()) {
        if (instant && phase == Phase::Hiding) {
            for (const auto& e : elements)
                if (UIElement* el = e.Get()) el->Hide(true);
            Finish();
        }
        return;
    }
    visible = false;
    OnHide.Invoke();
    if (visible) return;
    // Under an inactive parent there is nothing to animate, so the hide ends within this call.
    const bool now = instant || !sceneObject.ActiveInHierarchy();
    for (const auto& e : elements)
        if (UIElement* el = e.Get()) el->Hide(now);
    phase = Phase::Hiding;
    remaining = HideDuration();
    if (now || remaining <= 0) Finish();
}

void UIElementGroup::ChangeVisibility(bool show, bool instant) {
    if (show) Show(instant);
    else Hide(instant);
}

void UIElementGroup::OnUpdate() {
    if (phase == Phase::Idle) return;
    remaining -= Time::DeltaTime();
    if (remaining <= 0) Finish();
}

void UIElementGroup::OnDisable() {
    if (phase != Phase::Idle) Finish();
}

}  // namespace engine
