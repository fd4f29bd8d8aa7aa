#pragma once
#include "engine/core/event.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

// Raises OnClick when a press that began on it is released on it, while it is interactable
// (its own flag and every canvas group above). Tints its graphic while pressed, hovered or
// disabled; raises OnHoverEnter and OnHoverExit as the pointer comes over it and leaves.
class UIButton : public Component, public PointerHandler {
public:
    static void Describe(TypeBuilder<UIButton>& type);

    bool interactable = true;
    Ref<UIGraphic> targetGraphic;  // empty: the graphic on the button's own object
    vec4 pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
    vec4 hoveredTint{1.0f};
    vec4 disabledTint{0.6f, 0.6f, 0.6f, 0.6f};
    Event<> OnClick;
    Event<> OnHoverEnter;
    Event<> OnHoverExit;

    bool IsInteractable() const;
    void SetInteractable(bool value);
    bool IsPressed() const { return pressed; }
    bool IsHovered() const { return hovered; }

    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    UIGraphic* Graphic() const;
    void ApplyTint();
    bool pressed = false;
    bool hovered = false;
};

}  // namespace engine
