#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {

class UIElement;

// Shows and hides a set of UI elements together (a loading screen, a popup with its parts).
// Show activates the group's object at once and shows every element; hide hides them and,
// when animated, deactivates the group's object once the longest hide has run. The visible
// flag flips at the call; both work before the group's own OnCreate. Without a designer-set
// list the group takes the UI elements found below it the first time it is used.
class UIElementGroup : public Component {
public:
    static void Describe(TypeBuilder<UIElementGroup>& type);

    std::vector<Ref<UIElement>> elements;
    Event<> OnShow;
    Event<> OnHide;
    Event<> OnShowComplete;
    Event<> OnHideComplete;

    void Show(bool instant = false);
    void Hide(bool instant = false);
    void ShowImmediately() { Show(true); }
    void HideImmediately() { Hide(true); }
    void ChangeVisibility(bool show, bool instant = false);

    bool IsVisible() const;
    bool IsAnimating() const { return phase != Phase::Idle; }
    // The longest of the elements' animations.
    float ShowDuration();
    float HideDuration();

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    enum class Phase { Idle, Showing, Hiding };
    void Collect();
    void Finish();

    bool visible = true;
    bool collected = false;
    Phase phase = Phase::Idle;
    float remaining = 0;
};

}  // namespace engine
