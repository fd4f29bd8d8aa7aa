#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/render_backend.h"

namespace engine {
class UIText;
}  // namespace engine

namespace game {

// The picture quality, low, medium or high (shadow detail, edge smoothing, the scale the scene
// is drawn at): switched in the settings panel and stored like the music switch (0, 1 or 2).
// On the first run in a window the game starts at medium and, after its first seconds of play,
// settles on what the frames it measured can afford, stepping up or down once.
class GraphicsQuality : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GraphicsQuality>& type);
    static inline engine::Ref<GraphicsQuality> Instance;

    engine::Ref<engine::UIText> qualityLabel;  // designer-set, may be empty

    static constexpr double kSettleDelay = 2.0;  // seconds of play before measuring
    static constexpr int kMeasuredFrames = 120;

    // Low, medium, high, low: stored at once.
    void CycleQuality();
    void SetQuality(int level);
    engine::QualityLevel Current() const { return current; }
    bool IsMeasuring() const { return measuring; }
    // From the mean time frames took at `level`: the level to try or settle on next.
    // `steppedUp` says the level was reached by stepping up, so it is not left upward again.
    static engine::QualityLevel Next(engine::QualityLevel level, double meanFrameSeconds, bool steppedUp);
    static std::string Label(engine::QualityLevel level);  // "Picture: Medium"

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Apply(engine::QualityLevel level);
    void Store(engine::QualityLevel level);
    void RestartMeasure();

    engine::QualityLevel current = engine::QualityLevel::Medium;
    bool measuring = false;
    bool steppedUp = false;
    double measureFrom = -1;  // unscaled seconds
    double sum = 0;
    int samples = 0;
};

}  // namespace game
