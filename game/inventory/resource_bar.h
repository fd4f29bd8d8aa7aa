#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace game {

class UIManager;

// One kind's bar on the resource HUD: its icon and the amount held, counting to each new amount
// and hidden while the kind holds nothing.
class ResourceBar : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceBar>& type);

    engine::Ref<engine::UIText> resourceAmount;  // designer-set; also read back as a count's start
    engine::Ref<engine::UIImage> resourceIcon;   // designer-set
    float updateSpeed = 0.5f;                    // designer-set, seconds of one count
    float animationScale = 0.2f;                 // designer-set, growth per axis of a pulse
    static constexpr float scaleDuration = 0.1f;  // seconds of a whole pulse

    void UpdateIcon(const std::string& sprite);
    void UpdateResourceAmount(int amount, bool instant);

    bool IsCounting() const { return IsRunning(countingRoutine); }
    bool IsPulsing() const { return IsRunning(pulsingRoutine); }

protected:
    void OnStart() override;
    void OnDisable() override;

private:
    engine::Routine CountingResources(int target);
    void TakeScales();
    void ShowNumber(int value);

    engine::vec3 initialScale{1};
    engine::vec3 targetScale{1};
    bool scalesTaken = false;
    engine::Ref<UIManager> uiManager;
    engine::RoutineHandle countingRoutine;
    engine::RoutineHandle pulsingRoutine;
};

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

}  // namespace game
