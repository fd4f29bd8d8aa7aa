#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class UIButton;
class UIElement;
}  // namespace engine

namespace game {

// The pause menu: Escape, or the settings button, stops the game (the clock stands still and the
// world hears no input) and shows resume, settings and quit. Only in the playable levels, never
// during a load or under a popup. Escape closes the settings panel first, then resumes.
class PauseMenu : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<PauseMenu>& type);
    static inline engine::Ref<PauseMenu> Instance;

    engine::Ref<engine::UIElement> menuUIE;  // designer-set: the menu with its backdrop
    engine::Ref<engine::UIButton> quitButton;  // designer-set: ends the run, so players who play by themselves leave it be

    void Pause();
    void Resume();
    void TogglePause();
    bool IsPaused() const { return paused; }
    // Shows the settings panel over the menu.
    void OpenSettings();
    // Writes the stored settings to disk and ends the run.
    void Quit();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    bool CanPause() const;
    void SetPaused(bool value);
    void ResumeForLoad() { Resume(); }

    bool paused = false;
    bool listening = false;
};

}  // namespace game
