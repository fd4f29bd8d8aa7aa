/*
 * Cleans a sound's data once after loading, so that those who play it can draw from the clip list
 * and the ranges without checking them again.
 */
#include "game/audio/sfx_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace game {

namespace {

std::string Text(engine::vec2 range) {
    return "(" + std::to_string(range.x) + ", " + std::to_string(range.y) + ")";
}

// Orders the range and keeps both ends inside [low, high].
void CheckRange(engine::vec2& range, float low, float high, const std::string& what,
                const std::string& path) {
    engine::vec2 fixed = range;
    // Replaced before the steps below, because comparisons with NaN are false and would let it
    // through both the ordering and the clamp.
    if (!std::isfinite(fixed.x)) fixed.x = 1.0f;
    if (!std::isfinite(fixed.y)) fixed.y = 1.0f;
    // Ordering comes before clamping: (0.9, 0.4) becomes (0.4, 0.9), and a volume of (-1, 0.5)
    // becomes (0, 0.5).
    if (fixed.x > fixed.y) std::swap(fixed.x, fixed.y);
    fixed = glm::clamp(fixed, engine::vec2(low), engine::vec2(high));
    // A range that needed no change is left without a warning.
    if (fixed == range) return;
    engine::Log::Warning(path + ": " + what + " range " + Text(range) +
                         " is out of order or out of range; using " + Text(fixed));
    range = fixed;
}

}  // namespace

void SFXClip::Describe(engine::TypeBuilder<SFXClip>& type) {
    type.Field("clips", &SFXClip::clips)
        .Field("volume", &SFXClip::volume)
        .Field("pitch", &SFXClip::pitch)
        .Field("audioMixer", &SFXClip::audioMixer);
}

void SFXClip::OnLoaded() {
    // Entries that could not load were reported by the loader; they must not be picked.
    std::erase_if(clips, [](const engine::AudioClipRef& c) { return !c; });
    // Volume has no practical upper limit here, so only negative values are raised; pitch is held
    // to the mixer's own limits.
    CheckRange(volume, 0.0f, std::numeric_limits<float>::max(), "volume", path);
    CheckRange(pitch, engine::AudioMixer::kMinPitch, engine::AudioMixer::kMaxPitch, "pitch", path);
}

}  // namespace game
