#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace game {

// The world pop-up above a harvested object: "+amount" beside the kind's icon, or "LEVEL n" when
// the vacuum is too weak. Returns itself to the pop-up pool when it has faded out.
class ResourceUIE : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceUIE>& type);

    engine::Ref<engine::UIText> countText;                       // designer-set
    engine::Ref<engine::UIImage> icon;                           // designer-set
    engine::Ref<engine::CanvasGroup> accuiredResourcesCanvasGroup;  // designer-set
    engine::Ref<engine::SceneObject> targetPosition;             // designer-set
    engine::Ref<engine::UIText> requiredUpgradeText;             // designer-set
    engine::Ref<engine::CanvasGroup> upgradeAlertCanvasGroup;    // designer-set
    float durationToTargetPosition = 0.5f;                       // designer-set, seconds
    float fadeInDuration = 0.1f;                                 // designer-set, seconds
    float fadeOutDuration = 0.3f;                                // designer-set, seconds
    float durationBeforeFadeOut = 0.3f;                          // designer-set, seconds
    engine::vec3 startScale{0.5f};                               // designer-set
    engine::vec3 popScale{1.2f};                                 // designer-set
    float popScaleDuration = 0.2f;                               // designer-set, seconds

    // `sprite` is a sprite path; empty hides the icon.
    void ShowAcquiredResource(int amount, const std::string& sprite);
    void ShowUpgradeAlert(int neededLevel);
    void SetTextColor(engine::Color textColor);

    bool IsShowing() const { return IsRunning(fading); }

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    bool FindCamera();
    // Hides the other label, turns this one to the camera and starts its rise, grow and fade.
    void Present(engine::CanvasGroup* group, engine::CanvasGroup* other);
    void ReleaseToPool();
    engine::Routine MovingToTarget(engine::Ref<engine::CanvasGroup> group);
    engine::Routine Growing(engine::Ref<engine::CanvasGroup> group);
    engine::Routine Fading(engine::Ref<engine::CanvasGroup> group);

    engine::Ref<engine::SceneObject> camTransform;
    engine::Color textDefaultColor;
    engine::RoutineHandle moving;
    engine::RoutineHandle growing;
    engine::RoutineHandle fading;
};

}  // namespace game
