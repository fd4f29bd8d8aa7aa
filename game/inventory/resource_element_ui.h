#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace game {

// A requirement row of a consumer, factory, quest or upgrade shop: the kind's icon and a
// delivered-over-required text that the owner formats; the text pulses on each update.
class ResourceElementUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceElementUI>& type);

    engine::Ref<engine::UIImage> icon;               // designer-set
    engine::Ref<engine::UIText> requiredAmountText;  // designer-set
    float animationScale = 0.05f;                    // designer-set, growth per axis of a pulse
    static constexpr float scaleDuration = 0.1f;     // seconds of a whole pulse

    void Initialize(const std::string& sprite, const std::string& requirement);
    void UpdateAmount(const std::string& amount);
    void SetTextColor(engine::Color textColor);

    bool IsPulsing() const { return IsRunning(animatingTextEnumerator); }

protected:
    void OnDisable() override;

private:
    engine::vec3 initialScale{1};
    engine::vec3 targetScale{1};
    bool initialized = false;
    engine::RoutineHandle animatingTextEnumerator;
};

}  // namespace game
