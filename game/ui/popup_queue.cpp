/*
 * Keeps requested popups in a first-in, first-out list and puts them on screen one after another,
 * with the game paused meanwhile. Show adds to the list and calls Advance at once; OnUpdate calls
 * it again each frame, which is how a popup held back by a load or by its predecessor's hide gets
 * its turn. `shown` holds a popup until its object is inactive, not merely hidden, so Current can
 * be null while the place is still taken.
 */
#include "game/ui/popup_queue.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_element_group.h"
#include "game/flow/level_manager.h"

namespace game {

void PopupQueue::Describe(engine::TypeBuilder<PopupQueue>& type) {
    type.Method("CloseCurrent", &PopupQueue::CloseCurrent);
}

void PopupQueue::OnCreate() { Instance = this; }

void PopupQueue::OnDestroy() {
    SetPaused(false);
    if (Instance.Get() == this) Instance.Reset();
}

void PopupQueue::Request(engine::UIElement* popup) {
    if (!popup) return;
    if (PopupQueue* queue = Instance.Get(); queue && queue->IsActiveAndEnabled()) queue->Show(popup);
    else popup->Show();
}

void PopupQueue::Show(engine::UIElement* popup) {
    if (!popup) return;
    // A popup still playing its hide is not visible, so asking for it again gets past this test
    // and queues it for another showing.
    if (shown.Get() == popup && popup->IsVisible()) return;
    for (const auto& w : waiting)
        if (w.Get() == popup) return;
    waiting.emplace_back(popup);
    Advance();
}

engine::UIElement* PopupQueue::Current() const {
    engine::UIElement* popup = shown.Get();
    return popup && popup->IsVisible() ? popup : nullptr;
}

bool PopupQueue::CloseCurrent() {
    engine::UIElement* popup = Current();
    if (!popup) return false;
    popup->Hide();
    // With more popups waiting the pause stays on through the hide, so the game does not run for a
    // moment between two of them.
    SetPaused(!waiting.empty());
    return true;
}

bool PopupQueue::TookEscapeThisFrame() const { return escapeFrame == engine::Time::FrameCount(); }

// Not over a loading screen: the next level's popups wait until it has gone.
bool PopupQueue::CanShowNext() const {
    const LevelManager* levels = LevelManager::Instance.Get();
    if (!levels) return true;
    if (levels->IsLoading()) return false;
    const engine::UIElementGroup* loading = levels->loadingScreenUIEG.Get();
    return !loading || (!loading->IsVisible() && !loading->IsAnimating());
}

void PopupQueue::OnUpdate() {
    if (Current() && engine::Input::GetKeyDown("escape") && escapeFrame != engine::Time::FrameCount()) {
        escapeFrame = engine::Time::FrameCount();
        CloseCurrent();
    }
    Advance();
}

void PopupQueue::Advance() {
    // The last one is gone once its hide has played out; the world waits for the next one.
    engine::UIElement* last = shown.Get();
    if (last && !last->IsVisible() && !last->sceneObject.ActiveInHierarchy()) shown.Reset();
    // Drops references that went empty while waiting, so the front entry below can be shown and
    // dead entries do not hold the pause.
    std::erase_if(waiting, [](const engine::Ref<engine::UIElement>& w) { return !w; });
    if (!shown && !waiting.empty() && CanShowNext()) {
        shown = waiting.front();
        waiting.erase(waiting.begin());
        shown->Show();
    }
    // A popup hiding with another waiting keeps the pause; one hiding with none waiting releases
    // it. Popups waiting behind a loading screen, with `shown` empty, do not pause either.
    SetPaused(Current() != nullptr || (shown && !waiting.empty()));
}

void PopupQueue::SetPaused(bool paused) {
    // Only changes reach the application, so Advance can call this every frame.
    if (paused == pausing) return;
    pausing = paused;
    engine::Application::SetPaused(engine::Application::PauseReason::Popup, paused);
}

}  // namespace game
