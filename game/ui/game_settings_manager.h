#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class UIElement;
class UIText;
}  // namespace engine

namespace game {

class MusicManager;

// The settings button and its small panel of switches. The button stays hidden during loads and
// in the start-up and intro scenes; the panel holds the music, sound and picture switches. A
// backdrop behind the panel catches taps outside it, which close it.
class GameSettingsManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GameSettingsManager>& type);
    static inline engine::Ref<GameSettingsManager> Instance;

    engine::Ref<engine::UIElement> settingsBtnUIE;    // designer-set
    engine::Ref<engine::UIElement> settingsPanelUIE;  // designer-set, may be empty
    engine::Ref<engine::UIElement> settingsBackdropUIE;  // designer-set, may be empty
    engine::Ref<MusicManager> musicManager;           // designer-set, may be empty
    engine::Ref<engine::UIText> musicLabel;           // designer-set, may be empty
    engine::Ref<engine::UIText> sfxLabel;             // designer-set, may be empty

    // Shows or hides the button (animated); does nothing outside the playable levels
    // (build index 0 or 1). Hiding the button also closes the panel.
    void SetSettingsBTN(bool show);
    // The round button: pauses the game with its menu when there is one, else opens the panel.
    void PressSettingsButton();
    void ToggleSettingsPanel();
    void OpenSettingsPanel();
    void CloseSettingsPanel();
    bool IsSettingsPanelOpen() const;
    // The panel's switches, passed on to the music and sound effects managers.
    void ToggleMusic();
    void ToggleSFX();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void HideForLoad() { SetSettingsBTN(false); }
    void ShowAfterLoad() { SetSettingsBTN(true); }
    void RefreshLabels();

    bool listening = false;
};

}  // namespace game
