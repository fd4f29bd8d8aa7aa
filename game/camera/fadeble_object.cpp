/*
 * Fades a set of renderers by rewriting the alpha of their base colour over several frames.
 * FadeObjects gathers the renderers on first use, stops the running fade and starts the
 * FadingObjects routine, which records a start and an end colour per renderer and lets SetAlphaAt
 * mix them. isFaded holds the state last asked for, and the colour arrays share their index with
 * meshRenderers, so that list must keep its size once gathered. An object that is inactive or
 * being disabled gets its alpha in one step.
 */
#include "game/camera/fadeble_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/mesh_renderer.h"

namespace game {

namespace {
constexpr const char* kBaseColor = "_BaseColor";
}

void FadebleObject::Describe(engine::TypeBuilder<FadebleObject>& type) {
    type.Field("meshRenderers", &FadebleObject::meshRenderers)
        .Field("minAlpha", &FadebleObject::minAlpha)
        .Field("fadeInDuration", &FadebleObject::fadeInDuration)
        .Field("fadeOutDuration", &FadebleObject::fadeOutDuration)
        .Method("FadeObjects", &FadebleObject::FadeObjects);
}

void FadebleObject::OnStart() { GatherRenderers(); }

// Runs once, whichever of OnStart and the first FadeObjects call comes first.
void FadebleObject::GatherRenderers() {
    if (gathered) return;
    gathered = true;
    if (!std::isfinite(minAlpha) || minAlpha < 0 || minAlpha > 1) {
        // A finite value is clamped, so 1.5 becomes 1; NaN or infinity becomes 0.3.
        const float fixed = std::isfinite(minAlpha) ? std::clamp(minAlpha, 0.0f, 1.0f) : 0.3f;
        engine::Log::Warning("Fadeble object '" + sceneObject.Path() + "' has a minimum alpha outside 0..1; using " +
                             std::to_string(fixed) + ".");
        minAlpha = fixed;
    }
    // Dead references go before the empty test, so a list holding nothing else falls back to the
    // search of the children.
    std::erase_if(meshRenderers, [](const engine::Ref<engine::MeshRenderer>& r) { return !r; });
    if (meshRenderers.empty()) {
        std::vector<engine::MeshRenderer*> found;
        sceneObject.GetComponentsInChildren(found, true);
        for (engine::MeshRenderer* r : found) meshRenderers.emplace_back(r);
    }
    if (meshRenderers.empty())
        engine::Log::Warning("Fadeble object '" + sceneObject.Path() + "' has no renderers to fade.");
    startColors.resize(meshRenderers.size());
    endColors.resize(meshRenderers.size());
}

float FadebleObject::CurrentAlpha() const {
    for (const auto& r : meshRenderers)
        if (engine::MeshRenderer* renderer = r.Get()) return renderer->GetMaterial().GetColor(kBaseColor).a;
    return 1;
}

void FadebleObject::FadeObjects(bool value) {
    // A repeated request ends here, so it does not restart a fade that is under way.
    if (value == isFaded) return;
    GatherRenderers();
    StopRoutine(fading);
    isFaded = value;
    // Nothing runs on an inactive object: it simply shows its end state when it comes back.
    if (!sceneObject.ActiveInHierarchy()) {
        SetAlpha(isFaded ? minAlpha : 1.0f);
        return;
    }
    fading = StartRoutine(FadingObjects(isFaded ? fadeOutDuration : fadeInDuration));
}

void FadebleObject::SetAlpha(float alpha) {
    for (const auto& r : meshRenderers)
        if (engine::MeshRenderer* renderer = r.Get()) {
            engine::Material& material = renderer->GetMaterial();
            engine::Color c = material.GetColor(kBaseColor);
            c.a = alpha;
            material.SetColor(kBaseColor, c);
        }
}

void FadebleObject::SetAlphaAt(float t) {
    for (size_t i = 0; i < meshRenderers.size(); ++i)
        if (engine::MeshRenderer* renderer = meshRenderers[i].Get())
            renderer->GetMaterial().SetColor(kBaseColor, engine::Color::Lerp(startColors[i], endColors[i], t));
}

engine::Routine FadebleObject::FadingObjects(float duration) {
    const float target = isFaded ? minAlpha : 1.0f;
    for (size_t i = 0; i < meshRenderers.size(); ++i) {
        engine::MeshRenderer* renderer = meshRenderers[i].Get();
        // From the colour shown now: a fade that turns round starts where the last one got to.
        const engine::Color now = renderer ? renderer->GetMaterial().GetColor(kBaseColor) : engine::Color{};
        startColors[i] = now;
        endColors[i] = now;
        endColors[i].a = target;
    }
    const double begin = engine::Time::Now();
    for (;;) {
        // With fadeOutDuration 0.25 and minAlpha 0.3, a solid object is at t 0.5 and alpha 0.65
        // after 0.125 seconds. Turned back there, it takes the full fadeInDuration to climb from
        // 0.65 to 1. A duration of zero or less gives t 1 in the first pass, with no division.
        const float t = duration > 0
            ? std::clamp(static_cast<float>((engine::Time::Now() - begin) / duration), 0.0f, 1.0f)
            : 1.0f;
        SetAlphaAt(t);
        if (t >= 1) co_return;
        co_await engine::NextFrame();
    }
}

void FadebleObject::OnDisable() {
    // Its fade ends with the object: it comes back as solid scenery, and the camera's volume
    // reports it anew if it is still in the way.
    StopRoutine(fading);
    isFaded = false;
    // Before the renderers are gathered this class has changed no material, so the authored alpha
    // stays.
    if (gathered) SetAlpha(1);
}

}  // namespace game
