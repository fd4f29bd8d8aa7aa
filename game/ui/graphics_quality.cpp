/*
 * Picks, applies and stores one of three picture levels. A valid stored level is used as it is;
 * with none stored, the game starts at medium and OnUpdate averages frame work times until Next
 * settles on a level. Apply and Store are separate steps, so a level that is only being tried is
 * not saved. A choice through SetQuality ends the measuring.
 */
#include "game/ui/graphics_quality.h"

#include <cstdio>

#include "engine/app/application.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_text.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"

namespace game {

using engine::QualityLevel;

namespace {
// A frame must leave room under 1/60 s; one well under half of it has room for the next level.
constexpr double kFrameBudget = 1.0 / 60.0;
// The limits come to about 15.8 ms and 8.3 ms; a mean between them keeps the level.
constexpr double kTooSlow = kFrameBudget * 0.95;
constexpr double kRoomToGrow = kFrameBudget * 0.5;
}  // namespace

void GraphicsQuality::Describe(engine::TypeBuilder<GraphicsQuality>& type) {
    type.Field("qualityLabel", &GraphicsQuality::qualityLabel)
        .Method("CycleQuality", &GraphicsQuality::CycleQuality)
        .Method("SetQuality", &GraphicsQuality::SetQuality);
}

std::string GraphicsQuality::Label(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low: return "Picture: Low";
        case QualityLevel::High: return "Picture: High";
        case QualityLevel::Medium: break;
    }
    // Medium breaks out to here, so a value outside the enum gets a label too.
    return "Picture: Medium";
}

// At medium, a mean of 17 ms gives low, 7 ms gives high and 10 ms stays. After a step up only the
// climb is barred: 17 ms at high still goes back to medium. The checks on l keep the result within
// 0 to 2.
QualityLevel GraphicsQuality::Next(QualityLevel level, double mean, bool steppedUp) {
    const int l = static_cast<int>(level);
    if (mean > kTooSlow && l > 0) return static_cast<QualityLevel>(l - 1);
    if (mean < kRoomToGrow && !steppedUp && l < 2) return static_cast<QualityLevel>(l + 1);
    return level;
}

void GraphicsQuality::OnCreate() {
    Instance = this;
    const std::string& key = SaveKeys::GraphicsQualityKey();
    // The default of -1 fails the range check, so a missing key and a bad value both go on to
    // HasKey, which tells them apart.
    const int stored = engine::Store::GetInt(key, -1);
    if (stored >= 0 && stored <= 2) {
        Apply(static_cast<QualityLevel>(stored));
        return;
    }
    if (engine::Store::HasKey(key)) {
        engine::Log::Warning("The stored picture quality " + std::to_string(stored) +
                             " is not 0, 1 or 2; using medium.");
        Apply(QualityLevel::Medium);
        // Overwrites the bad value, so the next start finds a valid level and does not warn again.
        Store(QualityLevel::Medium);
        return;
    }
    // Never stored: a window measures its first frames; a run without one has nothing to measure.
    Apply(QualityLevel::Medium);
    measuring = !engine::Application::IsHeadless();
}

void GraphicsQuality::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void GraphicsQuality::Apply(QualityLevel level) {
    // Recorded even without a renderer or label, since cycling and measuring both work from
    // current.
    current = level;
    if (engine::RenderSystem* render = engine::RenderSystem::Instance())
        render->SetQuality(engine::RenderQuality::For(level));
    if (engine::UIText* label = qualityLabel.Get()) label->SetText(Label(level));
}

void GraphicsQuality::Store(QualityLevel level) {
    engine::Store::SetInt(SaveKeys::GraphicsQualityKey(), static_cast<int>(level));
    engine::Store::Flush();
}

void GraphicsQuality::SetQuality(int level) {
    if (level < 0 || level > 2) {
        engine::Log::Warning("GraphicsQuality was asked for quality " + std::to_string(level) +
                             "; it goes from 0 (low) to 2 (high).");
        return;
    }
    // Otherwise a measurement still under way could later replace the player's choice. A rejected
    // level returns above and leaves the measuring as it was.
    measuring = false;
    Apply(static_cast<QualityLevel>(level));
    Store(current);
}

// The remainder wraps high to low: 2 + 1 = 3, and 3 % 3 = 0.
void GraphicsQuality::CycleQuality() { SetQuality((static_cast<int>(current) + 1) % 3); }

// A negative measureFrom means no start time is set; the next frame of play sets one, so the
// settling delay is waited out again.
void GraphicsQuality::RestartMeasure() {
    measureFrom = -1;
    sum = 0;
    samples = 0;
}

void GraphicsQuality::OnUpdate() {
    if (!measuring) return;
    // Only frames of play count: no loads, no pauses, no start-up or intro scene.
    const engine::SceneManager* scenes = engine::SceneManager::Instance();
    const LevelManager* levels = LevelManager::Instance.Get();
    const bool playing = scenes && !scenes->IsLoading() && scenes->ActiveBuildIndex() > 1 &&
                         !(levels && levels->IsLoading()) && !engine::Application::IsPaused();
    if (!playing) {
        // An interruption throws away the samples so far, so one mean never mixes frames from
        // before and after a load or pause.
        RestartMeasure();
        return;
    }
    const double now = engine::Time::UnscaledTime();
    // If play starts at 10.0 seconds, sampling starts at 12.0.
    if (measureFrom < 0) measureFrom = now + kSettleDelay;
    if (now < measureFrom) return;
    sum += engine::Application::FrameWorkSeconds();
    if (++samples < kMeasuredFrames) return;
    const double mean = sum / samples;
    const QualityLevel measured = current;
    const QualityLevel next = Next(measured, mean, steppedUp);
    // A step up is a trial: it is applied but not stored, and a fresh set of frames is measured at
    // the new level.
    if (next > measured) {
        steppedUp = true;
        Apply(next);
        RestartMeasure();
        return;
    }
    // Reached when the level stays or drops, and a drop is final without another measurement. For
    // example, 7 ms at medium tries high; 17 ms there then stores medium.
    Apply(next);
    Store(next);
    measuring = false;
    char text[128];
    std::snprintf(text, sizeof text, "Picture quality set to %s: frames took %.1f ms at %s.",
                  engine::QualityName(next), mean * 1e3, engine::QualityName(measured));
    engine::Log::Info(text);
}

}  // namespace game
