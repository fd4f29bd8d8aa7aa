#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/easing.h"

namespace engine {

class CanvasGroup;
class RectTransform;

// How an element enters or leaves: any mix of a fade (through a canvas group on the element,
// added when missing), a scale from or to hiddenScale, and a slide from or to slideOffset away
// from the authored position (canvas units).
struct UIElementAnimation {
    static void Describe(TypeBuilder<UIElementAnimation>& type);

    bool fade = true;
    bool scale = false;
    bool slide = false;
    float duration = 0.25f;  // seconds of game time
    float delay = 0;
    EaseKind ease = EaseKind::EaseOut;
    int easePower = 2;  // of EaseIn, EaseOut and EaseInOut
    float elasticity = kDefaultElasticity;  // of the elastic kinds
    vec2 hiddenScale{0};
    vec2 slideOffset{0, -100};

    bool Animates() const { return fade || scale || slide; }
    // Delay plus duration; 0 when nothing animates.
    float Length() const;
};

// A panel, button or label that shows and hides, animated or at once. The visible flag flips at
// the call; show activates the object at once, an animated hide deactivates it when the
// animation ends (an instant hide at once). Both work before the element's own OnCreate. The
// events fire at the call (OnShow, OnHide) and when the animation ends (OnShowComplete,
// OnHideComplete). An element deactivated from outside counts as hidden. When the object or
// an ancestor goes inactive mid-animation, the animation jumps to its end.
class UIElement : public Component {
public:
    static void Describe(TypeBuilder<UIElement>& type);

    UIElement();

    UIElementAnimation showAnimation;
    UIElementAnimation hideAnimation;
    // Animates on the wall clock's pace rather than the game clock's, so menus and popups that
    // stop the game still come and go.
    bool unscaledTime = false;
    Event<> OnShow;
    Event<> OnHide;
    Event<> OnShowComplete;
    Event<> OnHideComplete;

    void Show(bool instant = false);
    void Hide(bool instant = false);
    void ShowImmediately() { Show(true); }
    void HideImmediately() { Hide(true); }
    void ChangeVisibility(bool show, bool instant = false);
    void ToggleVisibility(bool instant = false);

    bool IsVisible() const;
    bool IsAnimating() const { return phase != Phase::Idle; }
    float ShowDuration() const { return showAnimation.Length(); }
    float HideDuration() const { return hideAnimation.Length(); }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    enum class Phase { Idle, Showing, Hiding };
    struct Pose {
        float alpha = 1;
        vec2 scale{1};
        vec2 position{0};
    };

    void Capture();
    Pose Current() const;
    Pose Hidden(const UIElementAnimation& animation) const;
    void Apply(const Pose& pose, const UIElementAnimation* only);
    void Begin(Phase next, const Pose& start, const Pose& end, const UIElementAnimation& animation);
    void Finish();
    CanvasGroup* Group(bool create);
    RectTransform* Rect() const;

    bool visible = true;  // with the object's own active flag
    bool captured = false;
    Phase phase = Phase::Idle;
    Pose shown;
    Pose from;
    Pose to;
    const UIElementAnimation* running = nullptr;
    float elapsed = 0;
    Ref<CanvasGroup> group;
};

}  // namespace engine
