/*
 * Fades the alpha of a set of mesh materials between two values over time. Show and Hide test
 * isVisible, stop a fade under way and start the Fading routine, which writes the alpha frame by
 * frame through SetAlpha. isVisible changes only when a fade completes, and the matching event
 * follows it.
 */
#include "game/scenarios/tutorial_material_fader.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void TutorialMaterialFader::Describe(engine::TypeBuilder<TutorialMaterialFader>& type) {
    type.Field("meshRenderers", &TutorialMaterialFader::meshRenderers)
        .Field("materialLerpDuration", &TutorialMaterialFader::materialLerpDuration)
        .Field("visibleValue", &TutorialMaterialFader::visibleValue)
        .Field("hiddenValue", &TutorialMaterialFader::hiddenValue)
        .Field("visibleOnStart", &TutorialMaterialFader::visibleOnStart)
        .Event("OnShow", &TutorialMaterialFader::OnShow)
        .Event("OnHide", &TutorialMaterialFader::OnHide)
        .Method("Show", &TutorialMaterialFader::Show)
        .Method("Hide", &TutorialMaterialFader::Hide);
}

// The alpha is kept as the material's "_ALPHA" and drawn through its colour's alpha.
void TutorialMaterialFader::SetAlpha(float alpha) {
    // References that no longer resolve are passed over, so one lost mesh does not stop the rest
    // from fading.
    for (const auto& ref : meshRenderers) {
        engine::MeshRenderer* renderer = ref.Get();
        if (!renderer) continue;
        engine::Material& material = renderer->GetMaterial();
        material.SetFloat("_ALPHA", alpha);
        material.color.a = alpha;
    }
}

// Sets the opening state at once, with no fade and no OnShow or OnHide.
void TutorialMaterialFader::OnStart() {
    isVisible = visibleOnStart;
    SetAlpha(isVisible ? visibleValue : 0.0f);
}

void TutorialMaterialFader::Show() {
    if (isVisible) return;
    // Two fades at once would write different alphas to the same materials, so the old one is
    // stopped first.
    StopRoutine(fading);
    fading = StartRoutine(Fading(true));
}

void TutorialMaterialFader::Hide() {
    if (!isVisible) return;
    StopRoutine(fading);
    fading = StartRoutine(Fading(false));
}

engine::Routine TutorialMaterialFader::Fading(bool show) {
    // A fade starts from the fixed end value, not from the alpha now on the materials, so a
    // restarted fade jumps back to its beginning.
    const float from = show ? hiddenValue : visibleValue;
    const float to = show ? visibleValue : hiddenValue;
    SetAlpha(from);
    const double start = engine::Time::Now();
    for (;;) {
        const float t = materialLerpDuration > 0
                            ? std::clamp(static_cast<float>((engine::Time::Now() - start) /
                                                            materialLerpDuration),
                                         0.0f, 1.0f)
                            : 1.0f;
        if (t >= 1) break;
        // With the default 0.5 seconds and values 0 and 0.8, a fade in is at t = 0.5 after 0.25
        // seconds, which gives an alpha of 0.4.
        SetAlpha(from + (to - from) * t);
        co_await engine::NextFrame();
    }
    // The loop leaves before drawing t = 1, so the exact end value is written here; a duration of
    // zero or less comes straight to this line.
    SetAlpha(to);
    // Set before the events, so listeners that read isVisible see the new state.
    isVisible = show;
    if (show)
        OnShow.Invoke();
    else
        OnHide.Invoke();
}

}  // namespace game
