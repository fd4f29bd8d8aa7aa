/*
 * Plays a pop-up with one of two labels, the acquired amount or the upgrade alert, and hands the
 * object back to its pool. Both Show methods check their label group and the camera, write the
 * text and call Present, which starts three routines side by side: one moves the group, one scales
 * it, one fades it. Fading ends the pop-up by calling ReleaseToPool and does not wait for the
 * other two. When a check fails, the Show method releases the object itself, since no fade will
 * run to do so.
 */
#include "game/inventory/resource_ui_e.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/camera.h"
#include "game/camera/camera_rig.h"
#include "game/common/ostrig_utilities.h"
#include "game/resources/resources_pool.h"

namespace game {

namespace {

using engine::vec3;

// "+12", "LEVEL 3": written into the label's own string so a warm pop-up allocates nothing.
void SetLabel(engine::UIText* text, const char* prefix, int number) {
    if (!text) return;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text->text.assign(prefix);
    text->text.append(digits, end);
}

// Share of the duration passed, from 0 to 1: 0.2 s into 0.5 s gives 0.4. Callers ask inside loops
// that run while less than the duration has passed, so a zero duration never reaches the division.
float Progress(double start, float duration) {
    return static_cast<float>(std::clamp((engine::Time::Now() - start) / duration, 0.0, 1.0));
}

}  // namespace

void ResourceUIE::Describe(engine::TypeBuilder<ResourceUIE>& type) {
    type.Field("countText", &ResourceUIE::countText)
        .Field("icon", &ResourceUIE::icon)
        .Field("accuiredResourcesCanvasGroup", &ResourceUIE::accuiredResourcesCanvasGroup)
        .Field("targetPosition", &ResourceUIE::targetPosition)
        .Field("requiredUpgradeText", &ResourceUIE::requiredUpgradeText)
        .Field("upgradeAlertCanvasGroup", &ResourceUIE::upgradeAlertCanvasGroup)
        .Field("durationToTargetPosition", &ResourceUIE::durationToTargetPosition)
        .Field("fadeInDuration", &ResourceUIE::fadeInDuration)
        .Field("fadeOutDuration", &ResourceUIE::fadeOutDuration)
        .Field("durationBeforeFadeOut", &ResourceUIE::durationBeforeFadeOut)
        .Field("startScale", &ResourceUIE::startScale)
        .Field("popScale", &ResourceUIE::popScale)
        .Field("popScaleDuration", &ResourceUIE::popScaleDuration)
        .Method("ShowUpgradeAlert", &ResourceUIE::ShowUpgradeAlert);
}

void ResourceUIE::OnCreate() {
    if (engine::UIText* text = countText.Get()) textDefaultColor = text->GetColor();
}

// A reused pop-up must not keep the tint SetTextColor gave it for an earlier showing.
void ResourceUIE::OnDisable() {
    if (engine::UIText* text = countText.Get()) text->SetColor(textDefaultColor);
}

void ResourceUIE::SetTextColor(engine::Color textColor) {
    if (engine::UIText* text = countText.Get()) text->SetColor(textColor);
}

// Looks the camera up on first need and keeps it for later showings. Present reads camTransform
// unchecked, so it may run only after this has returned true.
bool ResourceUIE::FindCamera() {
    if (camTransform) return true;
    const CameraRig* rig = CameraRig::Instance.Get();
    const engine::Camera* cam = rig ? rig->Cam() : nullptr;
    if (!cam) {
        engine::Log::Error("CamTransform in Camera rig is not setted, please set it in the inspector!");
        return false;
    }
    camTransform = &cam->sceneObject;
    return true;
}

void ResourceUIE::ShowAcquiredResource(int amount, const std::string& sprite) {
    engine::CanvasGroup* group = accuiredResourcesCanvasGroup.Get();
    if (!group) {
        engine::Log::Error("ResourceUIE on " + sceneObject.Path() + " has no acquired-resource group.");
        ReleaseToPool();
        return;
    }
    if (!FindCamera()) {
        ReleaseToPool();
        return;
    }
    if (engine::UIImage* image = icon.Get()) {
        if (sprite.empty()) {
            image->sceneObject.SetActive(false);
        } else {
            image->sceneObject.SetActive(true);
            // Assigned only when it changes, so a warm pop-up shows without allocating.
            if (image->sprite != sprite) image->sprite = sprite;
        }
    }
    SetLabel(countText.Get(), "+", amount);
    Present(group, upgradeAlertCanvasGroup.Get());
}

void ResourceUIE::ShowUpgradeAlert(int neededLevel) {
    engine::CanvasGroup* group = upgradeAlertCanvasGroup.Get();
    if (!group) {
        engine::Log::Error("ResourceUIE on " + sceneObject.Path() + " has no upgrade-alert group.");
        ReleaseToPool();
        return;
    }
    if (!FindCamera()) {
        ReleaseToPool();
        return;
    }
    SetLabel(requiredUpgradeText.Get(), "LEVEL ", neededLevel);
    Present(group, accuiredResourcesCanvasGroup.Get());
}

void ResourceUIE::Present(engine::CanvasGroup* group, engine::CanvasGroup* other) {
    if (other) other->SetAlpha(0);
    engine::Transform& label = group->transform;
    // Points from the camera to the label, so the label's forward faces away from the viewer.
    const vec3 away = label.Position() - camTransform->transform.Position();
    // A zero vector cannot be normalized; with no more than a millionth of a unit between the two,
    // the label keeps its rotation.
    if (glm::dot(away, away) > 1e-12f) label.SetForward(glm::normalize(away));
    group->SetAlpha(0);
    // A fade left from an earlier showing would release the object in the middle of this one, and
    // the old move and scale would fight the new ones.
    StopRoutine(moving);
    StopRoutine(growing);
    StopRoutine(fading);
    moving = StartRoutine(MovingToTarget(group));
    growing = StartRoutine(Growing(group));
    fading = StartRoutine(Fading(group));
}

// Without a pool the object is just deactivated, so the pop-up still leaves the screen.
void ResourceUIE::ReleaseToPool() {
    if (ResourcesPool* pools = ResourcesPool::Instance.Get()) {
        pools->resourceUIEPool.Release(&sceneObject);
        return;
    }
    engine::Log::Warning("ResourceUIE on " + sceneObject.Path() + " has no pop-up pool to return to.");
    sceneObject.SetActive(false);
}

engine::Routine ResourceUIE::MovingToTarget(engine::Ref<engine::CanvasGroup> group) {
    const engine::SceneObject* target = targetPosition.Get();
    if (!target || !group) co_return;
    const vec3 from = group->transform.LocalPosition();
    const vec3 to = target->transform.LocalPosition();
    const double start = engine::Time::Now();
    // A duration of zero skips the loop, and the group goes straight to its end position.
    while (engine::Time::Now() - start < durationToTargetPosition) {
        const float t = Progress(start, durationToTargetPosition);
        // The group is fetched anew every frame because it can be destroyed while the routine
        // waits.
        if (engine::CanvasGroup* g = group.Get()) g->transform.SetLocalPosition(from + (to - from) * t);
        co_await engine::NextFrame();
    }
    if (engine::CanvasGroup* g = group.Get()) g->transform.SetLocalPosition(to);
}

engine::Routine ResourceUIE::Growing(engine::Ref<engine::CanvasGroup> group) {
    const vec3 one{1};
    const float half = popScaleDuration * 0.5f;
    // Up to full size during the move, on to popScale, then back to full size. With the header's
    // defaults that is 0.5 to 1 in 0.5 s, 1 to 1.2 in 0.1 s and 1.2 to 1 in 0.1 s.
    const vec3 legs[3][2] = {{startScale, one}, {one, popScale}, {popScale, one}};
    const float durations[3] = {durationToTargetPosition, half, half};
    for (int leg = 0; leg < 3; ++leg) {
        const vec3 from = legs[leg][0];
        const vec3 to = legs[leg][1];
        const double start = engine::Time::Now();
        while (engine::Time::Now() - start < durations[leg]) {
            const float t = Progress(start, durations[leg]);
            if (engine::CanvasGroup* g = group.Get()) g->transform.SetLocalScale(from + (to - from) * t);
            co_await engine::NextFrame();
        }
        // The last step inside the loop stops short of the leg's end, so the end value is set
        // exactly here.
        if (engine::CanvasGroup* g = group.Get()) g->transform.SetLocalScale(to);
    }
}

// Lasts about as long as fade-in, hold and fade-out together: 0.1 + 0.3 + 0.3 = 0.7 s by default,
// the same as the three legs of Growing.
engine::Routine ResourceUIE::Fading(engine::Ref<engine::CanvasGroup> group) {
    double start = engine::Time::Now();
    while (engine::Time::Now() - start < fadeInDuration) {
        if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(Progress(start, fadeInDuration));
        co_await engine::NextFrame();
    }
    if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(1);
    co_await OstrigUtilities::GetWaitForSeconds(durationBeforeFadeOut);
    // Timed anew, so that the fade-out does not count the hold as time already passed.
    start = engine::Time::Now();
    while (engine::Time::Now() - start < fadeOutDuration) {
        if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(1 - Progress(start, fadeOutDuration));
        co_await engine::NextFrame();
    }
    if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(0);
    // Comes last, as the pool may hand the object out again once it has it back.
    ReleaseToPool();
}

}  // namespace game
