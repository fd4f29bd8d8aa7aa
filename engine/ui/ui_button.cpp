/*
 * Turns pointer callbacks into click and hover events and keeps the graphic's tint in step with
 * the button's state. The callbacks only flip the pressed and hovered flags; ApplyTint then
 * derives the tint from those flags and IsInteractable. As that answer also depends on groups
 * further up, the tint is recomputed every late update as well.
 */
#include "engine/ui/ui_button.h"

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void UIButton::Describe(TypeBuilder<UIButton>& type) {
    type.Field("interactable", &UIButton::interactable)
        .Field("targetGraphic", &UIButton::targetGraphic)
        .Field("pressedTint", &UIButton::pressedTint)
        .Field("hoveredTint", &UIButton::hoveredTint)
        .Field("disabledTint", &UIButton::disabledTint)
        .Event("OnClick", &UIButton::OnClick)
        .Event("OnHoverEnter", &UIButton::OnHoverEnter)
        .Event("OnHoverExit", &UIButton::OnHoverExit)
        .Method("SetInteractable", &UIButton::SetInteractable);
}

bool UIButton::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // A group's own flag is tested before ignoreParentGroups ends the walk, so such a group can
    // still disable the button. Disabled groups neither block nor end it.
    for (const SceneObject* o = &sceneObject; o; o = o->Parent()) {
        const CanvasGroup* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->IsEnabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void UIButton::SetInteractable(bool value) {
    interactable = value;
    // Drops a press in progress, so enabling the button again does not show it as pressed.
    if (!value) pressed = false;
    ApplyTint();
}

UIGraphic* UIButton::Graphic() const {
    if (UIGraphic* g = targetGraphic.Get()) return g;
    return sceneObject.GetComponent<UIGraphic>();
}

void UIButton::ApplyTint() {
    UIGraphic* g = Graphic();
    if (!g) return;
    // Disabled outranks pressed, and pressed outranks hovered.
    g->tint = !IsInteractable() ? disabledTint : pressed ? pressedTint : hovered ? hoveredTint : vec4(1);
}

void UIButton::OnPointerEnter(const PointerEventData&) {
    if (hovered) return;
    hovered = true;
    ApplyTint();
    if (IsInteractable()) OnHoverEnter.Invoke();
}

void UIButton::OnPointerExit(const PointerEventData&) {
    if (!hovered) return;
    hovered = false;
    ApplyTint();
    // Unlike entering, leaving is raised without the interactable check, so a button disabled
    // while hovered still reports it.
    OnHoverExit.Invoke();
}

void UIButton::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed = true;
    ApplyTint();
}

void UIButton::OnPointerUp(const PointerEventData&) {
    pressed = false;
    ApplyTint();
}

void UIButton::OnPointerClick(const PointerEventData&) {
    // Checked again here, since the button may have been disabled after the press began.
    if (IsInteractable()) OnClick.Invoke();
}

void UIButton::OnEnable() { ApplyTint(); }

void UIButton::OnDisable() {
    pressed = false;
    // Switched off under the pointer: it has left as far as listeners know.
    if (hovered) {
        // Cleared before the event, so a listener already sees the button as not hovered.
        hovered = false;
        OnHoverExit.Invoke();
    }
    if (UIGraphic* g = Graphic()) g->tint = vec4(1);
}

// Canvas groups above may change at any time; the tint follows them.
void UIButton::OnLateUpdate() { ApplyTint(); }

}  // namespace engine
