#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class MeshRenderer;
}

namespace game {

// Fades a group of tutorial visuals in and out through their materials' "_ALPHA". A fade under
// way counts as the state it started from: Hide during a fade in (or Show during a fade out) does
// nothing, and Show during a fade in starts it again from the hidden value.
class TutorialMaterialFader : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TutorialMaterialFader>& type);

    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;  // designer-set
    float materialLerpDuration = 0.5f;                             // designer-set, seconds
    float visibleValue = 0.8f;                                     // designer-set
    float hiddenValue = 0;                                         // designer-set
    bool visibleOnStart = false;                                   // designer-set
    engine::Event<> OnShow;
    engine::Event<> OnHide;
    bool isVisible = false;

    void Show();
    void Hide();
    bool IsFading() const { return IsRunning(fading); }

protected:
    void OnStart() override;

private:
    engine::Routine Fading(bool show);
    void SetAlpha(float alpha);

    engine::RoutineHandle fading;
};

}  // namespace game
