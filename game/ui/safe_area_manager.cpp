/*
 * Turns the UI system's safe rectangle into anchors relative to the screen and writes the same
 * pair to each listed rectangle. OnStart does this once; another call to ApplySafeArea works it
 * out afresh. If the canvas, the UI system or a usable screen size is lacking, it logs a warning
 * and changes no anchors.
 */
#include "game/ui/safe_area_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace game {

void SafeAreaManager::Describe(engine::TypeBuilder<SafeAreaManager>& type) {
    type.Field("canvas", &SafeAreaManager::canvas)
        .Field("safeAreaTransforms", &SafeAreaManager::safeAreaTransforms);
}

void SafeAreaManager::OnStart() { ApplySafeArea(); }

void SafeAreaManager::ApplySafeArea() {
    const engine::Canvas* target = canvas.Get();
    const engine::UISystem* ui = engine::UISystem::Instance();
    if (!target || !ui) {
        engine::Log::Warning("SafeAreaManager on " + sceneObject.Path() +
                             (target ? " runs without a UI system" : " has no canvas") +
                             "; the panels keep their anchors.");
        return;
    }
    const engine::vec2 screen = target->ScreenSize();
    // Phrased as a negation so that NaN, for which every comparison is false, is refused too; the
    // sizes are divisors below.
    if (!(screen.x > 0 && screen.y > 0 && std::isfinite(screen.x) && std::isfinite(screen.y))) {
        engine::Log::Warning("SafeAreaManager on " + sceneObject.Path() +
                             " sees a screen without size; the panels keep their anchors.");
        return;
    }
    const engine::RectF safe = ui->SafeArea();
    for (const auto& ref : safeAreaTransforms) {
        engine::RectTransform* rect = ref.Get();
        if (!rect) continue;
        // On a 1000 by 2000 screen, a safe area from (0, 100) to (1000, 1900) gives anchors (0,
        // 0.05) and (1, 0.95).
        rect->anchorMin = safe.Min() / screen;
        rect->anchorMax = safe.Max() / screen;
    }
}

}  // namespace game
