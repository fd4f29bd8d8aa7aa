/*
 * Shows and hides an element by blending between two poses of alpha, scale and anchored position.
 * Capture stores the authored pose once, and the hidden pose is derived from it. Show and Hide
 * flip the visible flag, raise their event, and then either settle at once or hand over to Begin;
 * from there OnUpdate advances the blend until Finish settles the object and raises the completion
 * event. Listeners run in the middle of these calls, so state is set before an event and
 * visibility is checked again after it.
 */
#include "engine/ui/ui_element.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// Negative, NaN and infinite times count as zero, so an animation cannot be stuck waiting for its
// end.
float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
}  // namespace

void UIElementAnimation::Describe(TypeBuilder<UIElementAnimation>& type) {
    type.Field("fade", &UIElementAnimation::fade)
        .Field("scale", &UIElementAnimation::scale)
        .Field("slide", &UIElementAnimation::slide)
        .Field("duration", &UIElementAnimation::duration)
        .Field("delay", &UIElementAnimation::delay)
        .Field("ease", &UIElementAnimation::ease)
        .Field("easePower", &UIElementAnimation::easePower)
        .Field("elasticity", &UIElementAnimation::elasticity)
        .Field("hiddenScale", &UIElementAnimation::hiddenScale)
        .Field("slideOffset", &UIElementAnimation::slideOffset);
}

float UIElementAnimation::Length() const {
    return Animates() ? NonNegative(delay) + NonNegative(duration) : 0.0f;
}

void UIElement::Describe(TypeBuilder<UIElement>& type) {
    RegisterEnum<EaseKind>({
        {"Linear", EaseKind::Linear},
        {"EaseIn", EaseKind::EaseIn},
        {"EaseOut", EaseKind::EaseOut},
        {"EaseInOut", EaseKind::EaseInOut},
        {"EaseInElastic", EaseKind::EaseInElastic},
        {"EaseOutElastic", EaseKind::EaseOutElastic},
        {"EaseInOutElastic", EaseKind::EaseInOutElastic},
        {"EaseInBounce", EaseKind::EaseInBounce},
        {"EaseOutBounce", EaseKind::EaseOutBounce},
        {"EaseInOutBounce", EaseKind::EaseInOutBounce},
    });
    type.Field("showAnimation", &UIElement::showAnimation)
        .Field("hideAnimation", &UIElement::hideAnimation)
        .Field("unscaledTime", &UIElement::unscaledTime)
        .Event("OnShow", &UIElement::OnShow)
        .Event("OnHide", &UIElement::OnHide)
        .Event("OnShowComplete", &UIElement::OnShowComplete)
        .Event("OnHideComplete", &UIElement::OnHideComplete)
        .Method("Show", &UIElement::Show)
        .Method("Hide", &UIElement::Hide)
        .Method("ShowImmediately", &UIElement::ShowImmediately)
        .Method("HideImmediately", &UIElement::HideImmediately)
        .Method("ToggleVisibility", &UIElement::ToggleVisibility);
}

UIElement::UIElement() { hideAnimation.ease = EaseKind::EaseIn; }

// Both flags matter: during an animated hide the object is still active but visible is already
// false, while an object deactivated from outside still has visible set.
bool UIElement::IsVisible() const { return visible && sceneObject.ActiveSelf(); }

RectTransform* UIElement::Rect() const { return sceneObject.GetComponent<RectTransform>(); }

// Looks the group up again whenever the cached reference is empty. Only callers about to write
// alpha ask for one to be created.
CanvasGroup* UIElement::Group(bool create) {
    if (CanvasGroup* g = group.Get()) return g;
    CanvasGroup* g = sceneObject.GetComponent<CanvasGroup>();
    if (!g && create) g = sceneObject.AddComponent<CanvasGroup>();
    group = g;
    return g;
}

// Must run before anything moves the element, or a half-animated pose would be kept as the
// authored one. Show and Hide call it too, because they may come before OnCreate.
void UIElement::Capture() {
    if (captured) return;
    captured = true;
    shown = Current();
    if (shown.alpha <= 0.0f) shown.alpha = 1.0f;  // authored see-through; shown means seen
    if ((showAnimation.slide || hideAnimation.slide) && !Rect())
        Log::Warning("UI element " + sceneObject.Path() + " slides but has no RectTransform.");
}

UIElement::Pose UIElement::Current() const {
    Pose p;
    const CanvasGroup* g = group.Get();
    if (!g) g = sceneObject.GetComponent<CanvasGroup>();
    p.alpha = g ? g->Alpha() : 1.0f;
    const vec3 s = transform.LocalScale();
    p.scale = {s.x, s.y};
    if (const RectTransform* rt = Rect()) p.position = rt->anchoredPosition;
    return p;
}

// Properties the animation does not move keep their shown values, so blending leaves them
// unchanged.
UIElement::Pose UIElement::Hidden(const UIElementAnimation& a) const {
    Pose p = shown;
    if (a.fade) p.alpha = 0;
    if (a.scale) p.scale = a.hiddenScale;
    if (a.slide) p.position = shown.position + a.slideOffset;
    return p;
}

// Writes the properties the animation moves (all animated ones when `only` is null).
void UIElement::Apply(const Pose& pose, const UIElementAnimation* only) {
    // A null animation covers what either one moves, since a hide may have displaced something
    // that the show does not animate.
    const bool fade = only ? only->fade : showAnimation.fade || hideAnimation.fade;
    const bool scale = only ? only->scale : showAnimation.scale || hideAnimation.scale;
    const bool slide = only ? only->slide : showAnimation.slide || hideAnimation.slide;
    if (fade)
        if (CanvasGroup* g = Group(true)) g->SetAlpha(pose.alpha);
    if (scale) {
        const vec3 s = transform.LocalScale();
        // Poses hold only x and y; the object's own z scale is kept.
        transform.SetLocalScale({pose.scale.x, pose.scale.y, s.z});
    }
    if (slide)
        if (RectTransform* rt = Rect()) rt->anchoredPosition = pose.position;
}

void UIElement::Begin(Phase next, const Pose& start, const Pose& end, const UIElementAnimation& animation) {
    phase = next;
    from = start;
    to = end;
    running = &animation;
    elapsed = 0;
    // Puts the start pose on at once, so the element does not appear at full pose before the first
    // OnUpdate.
    Apply(from, running);
}

void UIElement::Finish() {
    const Phase ended = phase;
    // Goes idle before anything else: deactivating the object below can lead to OnDisable, which
    // would otherwise call Finish a second time.
    phase = Phase::Idle;
    running = nullptr;
    if (ended == Phase::Showing) {
        Apply(shown, nullptr);
        OnShowComplete.Invoke();
    } else if (ended == Phase::Hiding) {
        sceneObject.SetActive(false);
        Apply(shown, nullptr);  // so that switching the object on by hand shows it whole
        OnHideComplete.Invoke();
    }
}

void UIElement::Show(bool instant) {
    Capture();
    if (IsVisible()) {
        // Asking for an instant show during an animated one jumps to its end; a plain repeat
        // leaves it running.
        if (instant && phase == Phase::Showing) Finish();
        return;
    }
    const bool midHide = phase == Phase::Hiding;
    // Showing again halfway through a hide continues from the present pose: an element faded to
    // 0.4 rises from 0.4 instead of jumping to 0. The pose is read before activation and listeners
    // can change it.
    const Pose start = midHide ? Current() : Hidden(showAnimation);
    visible = true;
    // Drops the interrupted hide, so neither OnUpdate nor OnDisable can finish it and switch the
    // object off again.
    phase = Phase::Idle;
    running = nullptr;
    sceneObject.SetActive(true);
    OnShow.Invoke();
    if (!IsVisible()) return;  // a listener hid it again
    // Under an inactive ancestor there would be no updates to drive the animation, so the element
    // takes its final pose straight away.
    if (instant || !showAnimation.Animates() || showAnimation.Length() <= 0 || !sceneObject.ActiveInHierarchy()) {
        Apply(shown, nullptr);
        OnShowComplete.Invoke();
        return;
    }
    Begin(Phase::Showing, start, shown, showAnimation);
}

void UIElement::Hide(bool instant) {
    Capture();
    if (!IsVisible()) {
        if (instant && phase == Phase::Hiding) Finish();
        return;
    }
    // Cleared before the event, so IsVisible already answers false inside OnHide listeners.
    visible = false;
    OnHide.Invoke();
    if (visible) return;  // a listener showed it again
    if (instant || !hideAnimation.Animates() || hideAnimation.Length() <= 0 || !sceneObject.ActiveInHierarchy()) {
        // Set only to steer Finish into its hiding branch, which deactivates the object, restores
        // the shown pose and raises OnHideComplete.
        phase = Phase::Hiding;
        Finish();
        return;
    }
    // Starts from the present pose, so a hide that cuts a show short does not jump; that show then
    // raises no OnShowComplete.
    Begin(Phase::Hiding, Current(), Hidden(hideAnimation), hideAnimation);
}

void UIElement::ChangeVisibility(bool show, bool instant) {
    if (show) Show(instant);
    else Hide(instant);
}

void UIElement::ToggleVisibility(bool instant) { ChangeVisibility(!IsVisible(), instant); }

void UIElement::OnCreate() { Capture(); }

void UIElement::OnUpdate() {
    if (phase == Phase::Idle || !running) return;
    elapsed += unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float delay = NonNegative(running->delay);
    const float duration = NonNegative(running->duration);
    if (elapsed >= delay + duration) {
        Finish();
        return;
    }
    // Time stays at 0 during the delay. With delay 0.1 and duration 0.25, an elapsed 0.2 gives t =
    // 0.4.
    const float t = duration > 0 ? std::max(0.0f, elapsed - delay) / duration : 1.0f;
    const float e = Ease(running->ease, t, {running->easePower, running->elasticity});
    Pose p;
    // Elastic curves can go past the end pose; SetAlpha clamps alpha, while scale and position
    // follow the overshoot.
    p.alpha = from.alpha + (to.alpha - from.alpha) * e;
    p.scale = from.scale + (to.scale - from.scale) * e;
    p.position = from.position + (to.position - from.position) * e;
    Apply(p, running);
}

void UIElement::OnDisable() {
    // Settles the element now, as an inactive object would otherwise stay stuck between poses.
    if (phase != Phase::Idle) Finish();
}

}  // namespace engine
