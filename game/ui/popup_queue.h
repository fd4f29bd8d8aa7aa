#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class UIElement;
}  // namespace engine

namespace game {

// Shows the screen's popups one at a time, and modal. A popup asked for while another is up, or
// while a level is still loading, waits its turn. While one is up the game stands still (the
// clock stops, the world hears no input) and Escape closes it as its close button would.
class PopupQueue : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PopupQueue>& type);
    static inline engine::Ref<PopupQueue> Instance;

    // Shows `popup` now or after the ones asked for before it; one already up or waiting is not
    // asked for twice.
    void Show(engine::UIElement* popup);
    // Through the queue when there is one, at once otherwise.
    static void Request(engine::UIElement* popup);

    // The popup on screen (still visible), or null.
    engine::UIElement* Current() const;
    bool IsShowing() const { return Current() != nullptr; }
    size_t Waiting() const { return waiting.size(); }
    // Hides the popup on screen, animated; false when none is up.
    bool CloseCurrent();
    // Whether this frame's Escape closed a popup (menus then leave it alone).
    bool TookEscapeThisFrame() const;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    bool CanShowNext() const;
    void Advance();
    void SetPaused(bool paused);

    std::vector<engine::Ref<engine::UIElement>> waiting;
    engine::Ref<engine::UIElement> shown;  // on screen, or hiding
    bool pausing = false;
    uint64_t escapeFrame = ~0ull;
};

}  // namespace game
