/*
 * Plays the end-of-level map as one timed routine and then completes the level. ShowMap locks the
 * controls, sets the starting picture and starts ShowingMap, which ends in Completing; a map that
 * is inactive, or gets disabled midway, goes to Completing directly. Two flags hold this together:
 * showing bars a second run, and completed makes sure the trigger is told once, whichever way the
 * end is reached.
 */
#include "game/map/game_map.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "game/flow/level_trigger.h"
#include "game/player/input_manager.h"
#include "game/ui/game_settings_manager.h"

namespace game {

void GameMap::Describe(engine::TypeBuilder<GameMap>& type) {
    type.Field("levelTrigger", &GameMap::levelTrigger)
        .Field("pathIMG", &GameMap::pathIMG)
        .Field("mapUIE", &GameMap::mapUIE)
        .Field("playerIconUIE", &GameMap::playerIconUIE)
        .Field("nextLandMark", &GameMap::nextLandMark)
        .Field("previousLandMarks", &GameMap::previousLandMarks)
        .Field("cloudsAnimator", &GameMap::cloudsAnimator)
        .Field("playerIconAnimator", &GameMap::playerIconAnimator)
        .Field("animationTrigger", &GameMap::animationTrigger)
        .Field("lineStartValue", &GameMap::lineStartValue)
        .Field("lineEndValue", &GameMap::lineEndValue)
        .Field("lineDelay", &GameMap::lineDelay)
        .Field("delayBeforeStart", &GameMap::delayBeforeStart)
        .Field("delayAfterEnd", &GameMap::delayAfterEnd)
        .Field("playerIconAnimationDuration", &GameMap::playerIconAnimationDuration)
        .Method("ShowMap", &GameMap::ShowMap);
}

void GameMap::SetAnimators(bool enabled) {
    if (engine::Animator* a = cloudsAnimator.Get()) a->SetEnabled(enabled);
    if (engine::Animator* a = playerIconAnimator.Get()) a->SetEnabled(enabled);
}

void GameMap::SetFill(float value) {
    // The fill is held to 0..1 here, so callers may pass the designer's values as they are.
    if (engine::UIImage* path = pathIMG.Get()) path->SetFillAmount(std::clamp(value, 0.0f, 1.0f));
}

void GameMap::ShowMap() {
    // The level completes once; a second call while the map plays changes nothing.
    if (showing) return;
    // This stays set after the level completes, so the map does not replay. It is cleared when no
    // trigger could be found, and ShowMap can then be tried again.
    showing = true;
    if (GameSettingsManager* settings = GameSettingsManager::Instance.Get()) settings->SetSettingsBTN(false);
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    // An inactive map skips the whole sequence. The controls are already off by now, which is the
    // state Completing expects when it has to give them back.
    if (!sceneObject.ActiveInHierarchy()) {
        engine::Log::Error("Game map '" + sceneObject.Path() + "' is switched off; the level completes without it.");
        Completing();
        return;
    }
    if (!mapUIE) engine::Log::Warning("Game map '" + sceneObject.Path() + "' has no map panel (mapUIE).");
    if (engine::UIElement* icon = playerIconUIE.Get()) icon->Hide(true);
    for (const auto& landmark : previousLandMarks)
        if (engine::UIElement* l = landmark.Get()) l->Show(true);
    SetFill(lineStartValue);
    showingMap = StartRoutine(ShowingMap());
}

engine::Routine GameMap::ShowingMap() {
    // The animators stand still while the panel opens and during delayBeforeStart, then are
    // enabled before the travel trigger is set. With the default times the level completes about
    // 4.8 seconds after the panel's show duration: 0.5 + 0.3 + 3 + 1.
    SetAnimators(false);
    if (engine::UIElement* map = mapUIE.Get()) {
        map->Show();
        co_await engine::Wait(map->ShowDuration());
    }
    if (engine::UIElement* icon = playerIconUIE.Get()) icon->Show();
    co_await engine::Wait(delayBeforeStart);
    SetAnimators(true);
    if (engine::Animator* a = playerIconAnimator.Get(); a && !animationTrigger.empty()) a->SetTrigger(animationTrigger);
    co_await engine::Wait(lineDelay);
    // The clock starts after lineDelay, so the delay takes nothing from the travel time.
    const double begin = engine::Time::Now();
    for (;;) {
        // A duration of 0 or less gives t = 1 at once, which avoids the division and fills the
        // path without waiting a frame. Otherwise, from 0.2 to 0.8 over 3 seconds, 1.5 seconds in
        // gives t = 0.5 and a fill of 0.5.
        const float t = playerIconAnimationDuration > 0
            ? std::clamp(static_cast<float>((engine::Time::Now() - begin) / playerIconAnimationDuration), 0.0f, 1.0f)
            : 1.0f;
        SetFill(lineStartValue + t * (lineEndValue - lineStartValue));
        if (t >= 1) break;
        co_await engine::NextFrame();
    }
    // Lands on the exact end value, which the interpolation may miss by a rounding error.
    SetFill(lineEndValue);
    if (engine::UIElement* next = nextLandMark.Get()) next->Show();
    co_await engine::Wait(delayAfterEnd);
    Completing();
}

void GameMap::OnDisable() {
    // Switched off mid-way, the map still ends the level rather than leave the player without input.
    if (!showing || completed) return;
    // The routine is stopped first so that it can't go on to show landmarks or reach Completing a
    // second time.
    StopRoutine(showingMap);
    Completing();
}

void GameMap::Completing() {
    if (completed) return;
    LevelTrigger* trigger = levelTrigger.Get();
    if (!trigger) {
        // Without its trigger the map still ends the level: the player is never left stranded.
        trigger = GetWorld().FindFirstOfType<LevelTrigger>();
        engine::Log::Error("Game map '" + sceneObject.Path() + "' has no level trigger" +
                           (trigger ? "; using the level's own." : " and the level has none; the level cannot end."));
    }
    if (trigger) {
        // Set before the call, because completing the level may disable this map, and OnDisable
        // must then find the work done.
        completed = true;
        trigger->LevelCompleted();
        return;
    }
    // Nothing can end the level: give the player back the controls rather than lock them out.
    showing = false;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(true);
    if (GameSettingsManager* settings = GameSettingsManager::Instance.Get()) settings->SetSettingsBTN(true);
}

}  // namespace game
