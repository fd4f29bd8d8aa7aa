/*
 * Carries out the moments of an animated intro, called by name through the methods bound in
 * Describe, and passes on to the tutorial level. OnStart records the apples' local positions and
 * the music volume; shaking, flight and fade are separate routines that work from recorded or
 * starting values. StopShaking leads on to the flight, while FinishCinematic, reached directly or
 * through Skip, ends in HandingOver. The finished flag makes that hand-over happen once.
 */
#include "game/cinematics/intro_controller.h"

#include <algorithm>

#include "engine/anim/timeline.h"
#include "engine/app/application.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"
#include "game/vacuum/attractable.h"

namespace game {

using engine::vec3;

void CinematicIntroController::Describe(engine::TypeBuilder<CinematicIntroController>& type) {
    type.Field("mainAppleTransform", &CinematicIntroController::mainAppleTransform)
        .Field("shakingApples", &CinematicIntroController::shakingApples)
        .Field("shakePower", &CinematicIntroController::shakePower)
        .Field("durationToTargetPoint", &CinematicIntroController::durationToTargetPoint)
        .Field("targetPoint", &CinematicIntroController::targetPoint)
        .Field("disableOnReachPosition", &CinematicIntroController::disableOnReachPosition)
        .Field("moveOnAttractionEnd", &CinematicIntroController::moveOnAttractionEnd)
        .Field("attractor", &CinematicIntroController::attractor)
        .Field("attractionSource", &CinematicIntroController::attractionSource)
        .Field("angleLerpSpeed", &CinematicIntroController::angleLerpSpeed)
        .Field("minDistance", &CinematicIntroController::minDistance)
        .Field("musicSource", &CinematicIntroController::musicSource)
        .Field("musicFadeOutDuration", &CinematicIntroController::musicFadeOutDuration)
        .Field("timeline", &CinematicIntroController::timeline)
        .Field("skippable", &CinematicIntroController::skippable)
        .Field("skipKeys", &CinematicIntroController::skipKeys)
        .Method("Shake", &CinematicIntroController::Shake)
        .Method("StopShaking", &CinematicIntroController::StopShaking)
        .Method("Attract", &CinematicIntroController::Attract)
        .Method("StopAttraction", &CinematicIntroController::StopAttraction)
        .Method("FadeOutMusic", &CinematicIntroController::FadeOutMusic)
        .Method("FinishCinematic", &CinematicIntroController::FinishCinematic)
        .Method("Skip", &CinematicIntroController::Skip);
}

void CinematicIntroController::OnStart() {
    applesInitialPosition.clear();
    // An empty slot still gets an entry, so both lists keep the same index for the same apple.
    for (const auto& apple : shakingApples)
        applesInitialPosition.push_back(apple ? apple->transform.LocalPosition() : vec3(0));
    if (engine::SceneObject* main = mainAppleTransform.Get())
        mainAppleInitialPosition = main->transform.LocalPosition();
    // Until this is set the stored positions are just defaults, and ResetApples must not move
    // anything to them.
    recorded = true;
    if (engine::AudioSource* music = musicSource.Get()) {
        musicInitialVolume = music->volume;
        musicVolumeTaken = true;
    }
}

bool CinematicIntroController::SkipAsked() const {
    // A paused game or a tap on a menu button is not a wish to skip.
    if (engine::Time::TimeScale() <= 0 || engine::Application::IsPaused()) return false;
    // A pointer press decides the answer alone: over the UI it gives false even if a skip key went
    // down in the same frame. With no UI system the press counts as a skip.
    if (engine::Input::GetPointerDown()) {
        engine::UISystem* ui = engine::UISystem::Instance();
        return !(ui && ui->IsPointerOverUI());
    }
    return std::any_of(skipKeys.begin(), skipKeys.end(),
                       [](const std::string& k) { return engine::Input::GetKeyDown(k); });
}

void CinematicIntroController::OnUpdate() {
    if (skippable && !finished && SkipAsked()) Skip();
}

void CinematicIntroController::ResetApples() {
    if (!recorded) return;
    // The second bound covers apples added to the list after OnStart, which have no recorded
    // position.
    for (size_t i = 0; i < shakingApples.size() && i < applesInitialPosition.size(); ++i)
        if (engine::SceneObject* apple = shakingApples[i].Get())
            apple->transform.SetLocalPosition(applesInitialPosition[i]);
    if (engine::SceneObject* main = mainAppleTransform.Get())
        main->transform.SetLocalPosition(mainAppleInitialPosition);
}

void CinematicIntroController::Shake() {
    if (!mainAppleTransform) {
        engine::Log::Warning("CinematicIntroController on " + sceneObject.Path() +
                             " has no main apple to shake.");
        return;
    }
    shakingApple = true;
    StopRoutine(vibrating);
    vibrating = StartRoutine(Vibrating());
}

// Draws one offset per frame and gives it to all the apples, so they shake as one. With shakePower
// 0.05 it lies within 0.05 of rest on x and on y, and z is untouched. Adding it to the recorded
// position, not the current one, keeps the apples from drifting.
engine::Routine CinematicIntroController::Vibrating() {
    while (shakingApple) {
        const float r1 = engine::Random::Range(-1.0f, 1.0f);
        const float r2 = engine::Random::Range(-1.0f, 1.0f);
        const vec3 offset{r1 * shakePower, r2 * shakePower, 0};
        for (size_t i = 0; i < shakingApples.size() && i < applesInitialPosition.size(); ++i)
            if (engine::SceneObject* apple = shakingApples[i].Get())
                apple->transform.SetLocalPosition(applesInitialPosition[i] + offset);
        if (engine::SceneObject* main = mainAppleTransform.Get())
            main->transform.SetLocalPosition(mainAppleInitialPosition + offset);
        co_await engine::NextFrame();
    }
}

// Puts the apples back at rest first, so the flight starts from the main apple's recorded place
// and not from a shaken one.
void CinematicIntroController::StopShaking() {
    shakingApple = false;
    StopRoutine(vibrating);
    ResetApples();
    if (!moveOnAttractionEnd) return;
    if (!mainAppleTransform || !targetPoint) {
        engine::Log::Warning("CinematicIntroController on " + sceneObject.Path() +
                             " needs a main apple and a target point for the apple's flight.");
        return;
    }
    StopRoutine(flying);
    flying = StartRoutine(MovingToTargetPoint());
}

// Moves the main apple in a straight line in world space. Both end points are read once, so a
// target that moves during the flight is not followed. StopShaking checks both references before
// it starts this.
engine::Routine CinematicIntroController::MovingToTargetPoint() {
    engine::SceneObject* apple = mainAppleTransform.Get();
    const vec3 from = apple->transform.Position();
    const vec3 to = targetPoint->transform.Position();
    const double start = engine::Time::Now();
    for (;;) {
        // With a duration of 2, half a second gives t 0.25, a quarter of the way. Zero or less
        // gives 1 at once and avoids the division.
        const float t = durationToTargetPoint > 0
                            ? std::clamp(static_cast<float>((engine::Time::Now() - start) /
                                                            durationToTargetPoint),
                                         0.0f, 1.0f)
                            : 1.0f;
        // The apple can be destroyed between frames, so the pointer is fetched again before it is
        // used.
        if (!(apple = mainAppleTransform.Get())) co_return;
        if (t >= 1) break;
        apple->transform.SetPosition(from + (to - from) * t);
        co_await engine::NextFrame();
    }
    apple->transform.SetPosition(to);
    if (disableOnReachPosition) apple->SetActive(false);
}

void CinematicIntroController::Attract() {
    Attractable* branch = attractor.Get();
    if (!branch || !attractionSource) {
        engine::Log::Warning("CinematicIntroController on " + sceneObject.Path() +
                             " needs an attractor and an attraction source to pull the branch.");
        return;
    }
    branch->Attract(attractionSource.Get(), angleLerpSpeed, minDistance);
}

void CinematicIntroController::StopAttraction() {
    if (Attractable* branch = attractor.Get()) branch->Release();
}

void CinematicIntroController::FadeOutMusic() {
    if (!musicSource) {
        engine::Log::Warning("CinematicIntroController on " + sceneObject.Path() +
                             " has no music to fade out.");
        return;
    }
    StopRoutine(fading);
    fading = StartRoutine(FadingOutMusic());
}

// Scales the starting volume down in a straight line: from 0.8 over 2 seconds, half a second in
// gives t 0.25 and volume 0.6. The loop leaves before the last step, and the line after it sets
// exactly 0.
engine::Routine CinematicIntroController::FadingOutMusic() {
    engine::AudioSource* music = musicSource.Get();
    const float from = music->volume;
    const double start = engine::Time::Now();
    for (;;) {
        const float t = musicFadeOutDuration > 0
                            ? std::clamp(static_cast<float>((engine::Time::Now() - start) /
                                                            musicFadeOutDuration),
                                         0.0f, 1.0f)
                            : 1.0f;
        if (!(music = musicSource.Get())) co_return;
        if (t >= 1) break;
        music->SetVolume(from * (1 - t));
        co_await engine::NextFrame();
    }
    music->SetVolume(0);
}

// The timeline and a skip can both get here; setting the flag first lets one of them store the key
// and start the load.
void CinematicIntroController::FinishCinematic() {
    if (finished) return;
    finished = true;
    // Stored before the level manager is looked for, so the intro counts as watched even when
    // there is none to load the tutorial.
    engine::Store::SetInt(SaveKeys::WatchedCinematic, 1);
    if (!LevelManager::Instance) {
        engine::Log::Error("The intro ended but there is no LevelManager to load the tutorial.");
        return;
    }
    StartRoutine(HandingOver());
}

// A skip in the intro's first moments comes while the level manager still finishes loading the
// intro itself, and it takes one load at a time: the tutorial's load waits for that one.
engine::Routine CinematicIntroController::HandingOver() {
    co_await engine::Until([] {
        const LevelManager* levels = LevelManager::Instance.Get();
        return !levels || !levels->IsLoading();
    });
    // The wait also ends when the manager has gone, so it is looked up and tested again.
    if (LevelManager* levels = LevelManager::Instance.Get()) levels->LoadTutorialLevel();
}

void CinematicIntroController::Skip() {
    if (finished) return;
    if (engine::TimelinePlayer* player = timeline.Get()) player->Stop();
    // StopShaking is not used here, since it would put the apples back and could start the flight.
    shakingApple = false;
    StopRoutine(vibrating);
    StopRoutine(flying);
    engine::Log::Info("The intro is skipped.");
    FinishCinematic();
}

// The music source goes back to the volume it had, so a source that outlives the intro is
// never left silent by a fade cut short.
void CinematicIntroController::OnDisable() {
    StopRoutine(fading);
    // Without musicVolumeTaken, a disable before OnStart would write the default volume of 1 over
    // the source's own.
    if (engine::AudioSource* music = musicSource.Get(); music && musicVolumeTaken)
        music->SetVolume(musicInitialVolume);
}

}  // namespace game
