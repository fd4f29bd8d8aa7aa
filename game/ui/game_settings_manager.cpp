/*
 * Shows and hides the settings button around level loads and runs the panel behind it. OnCreate
 * hides all three elements, and OnStart subscribes to the level manager, whose load events then
 * drive SetSettingsBTN. No field here records whether the panel is open: the panel element itself
 * is asked each time. The switches change state in the audio managers, and RefreshLabels reads it
 * back from there.
 */
#include "game/ui/game_settings_manager.h"

#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "game/flow/level_manager.h"
#include "game/ui/pause_menu.h"

namespace game {

void GameSettingsManager::Describe(engine::TypeBuilder<GameSettingsManager>& type) {
    type.Field("settingsBtnUIE", &GameSettingsManager::settingsBtnUIE)
        .Field("settingsPanelUIE", &GameSettingsManager::settingsPanelUIE)
        .Field("settingsBackdropUIE", &GameSettingsManager::settingsBackdropUIE)
        .Field("musicManager", &GameSettingsManager::musicManager)
        .Field("musicLabel", &GameSettingsManager::musicLabel)
        .Field("sfxLabel", &GameSettingsManager::sfxLabel)
        .Method("SetSettingsBTN", &GameSettingsManager::SetSettingsBTN)
        .Method("PressSettingsButton", &GameSettingsManager::PressSettingsButton)
        .Method("ToggleSettingsPanel", &GameSettingsManager::ToggleSettingsPanel)
        .Method("OpenSettingsPanel", &GameSettingsManager::OpenSettingsPanel)
        .Method("CloseSettingsPanel", &GameSettingsManager::CloseSettingsPanel)
        .Method("ToggleMusic", &GameSettingsManager::ToggleMusic)
        .Method("ToggleSFX", &GameSettingsManager::ToggleSFX);
}

void GameSettingsManager::OnCreate() {
    // The most recently created manager becomes the Instance.
    Instance = this;
    if (engine::UIElement* button = settingsBtnUIE.Get()) button->Hide(true);
    else engine::Log::Warning("GameSettingsManager on " + sceneObject.Path() + " has no settings button.");
    if (engine::UIElement* panel = settingsPanelUIE.Get()) panel->Hide(true);
    if (engine::UIElement* backdrop = settingsBackdropUIE.Get()) backdrop->Hide(true);
}

void GameSettingsManager::OnStart() {
    LevelManager* levels = LevelManager::Instance.Get();
    // Without load events the button stays hidden, as OnCreate left it, until something else calls
    // SetSettingsBTN(true).
    if (!levels) {
        engine::Log::Warning("GameSettingsManager found no level manager; the settings button "
                             "will not follow level loads.");
        return;
    }
    levels->OnLoadStart.AddListener(this, &GameSettingsManager::HideForLoad);
    levels->OnLoadEnd.AddListener(this, &GameSettingsManager::ShowAfterLoad);
    listening = true;
}

// The listening flag is false when OnStart never subscribed, so there is nothing to undo. The
// level manager is looked up again because it may already be gone.
void GameSettingsManager::OnDestroy() {
    if (listening)
        if (LevelManager* levels = LevelManager::Instance.Get()) {
            levels->OnLoadStart.RemoveListener(this, &GameSettingsManager::HideForLoad);
            levels->OnLoadEnd.RemoveListener(this, &GameSettingsManager::ShowAfterLoad);
        }
    // Cleared only while it still points here, so a newer manager that has taken over Instance is
    // left in place.
    if (Instance.Get() == this) Instance.Reset();
}

void GameSettingsManager::SetSettingsBTN(bool show) {
    const engine::SceneManager* scenes = engine::SceneManager::Instance();
    // At index 0 or 1 a request to hide is ignored as well as one to show; index 2 is the first
    // that gets through.
    if (!scenes || scenes->ActiveBuildIndex() <= 1) return;
    engine::UIElement* button = settingsBtnUIE.Get();
    if (!button) return;
    if (show) {
        button->Show();
    } else {
        button->Hide();
        // With its button gone the panel would otherwise stay open over the load.
        CloseSettingsPanel();
    }
}

void GameSettingsManager::PressSettingsButton() {
    // A menu that exists but is inactive or disabled does not count; the press then falls through
    // to the panel.
    if (PauseMenu* menu = PauseMenu::Instance.Get(); menu && menu->IsActiveAndEnabled()) menu->TogglePause();
    else ToggleSettingsPanel();
}

void GameSettingsManager::ToggleSettingsPanel() {
    if (IsSettingsPanelOpen()) CloseSettingsPanel();
    else OpenSettingsPanel();
}

bool GameSettingsManager::IsSettingsPanelOpen() const {
    const engine::UIElement* panel = settingsPanelUIE.Get();
    // A missing panel counts as closed, so a toggle goes on to OpenSettingsPanel, which logs the
    // warning.
    return panel && panel->IsVisible();
}

void GameSettingsManager::OpenSettingsPanel() {
    engine::UIElement* panel = settingsPanelUIE.Get();
    if (!panel) {
        engine::Log::Warning("GameSettingsManager on " + sceneObject.Path() + " has no settings panel.");
        return;
    }
    if (panel->IsVisible()) return;
    // The switches may have changed elsewhere while the panel was closed, so the labels are
    // brought up to date before it shows.
    RefreshLabels();
    if (engine::UIElement* backdrop = settingsBackdropUIE.Get()) backdrop->Show();
    panel->Show();
}

// Panel and backdrop are checked separately, so a backdrop left showing is hidden even when the
// panel is missing or already closed. Calling this with both hidden does nothing.
void GameSettingsManager::CloseSettingsPanel() {
    if (engine::UIElement* panel = settingsPanelUIE.Get(); panel && panel->IsVisible()) panel->Hide();
    if (engine::UIElement* backdrop = settingsBackdropUIE.Get(); backdrop && backdrop->IsVisible()) backdrop->Hide();
}

void GameSettingsManager::ToggleMusic() {
    MusicManager* music = musicManager.Get();
    if (!music) {
        engine::Log::Warning("GameSettingsManager on " + sceneObject.Path() +
                             " has no music manager to switch.");
        return;
    }
    // The labels are refreshed after the switch; the other way round they would show the previous
    // state.
    music->ToggleMusic();
    RefreshLabels();
}

void GameSettingsManager::ToggleSFX() {
    SFXManager* sfx = SFXManager::Instance.Get();
    if (!sfx) {
        engine::Log::Warning("GameSettingsManager found no sound effects manager to switch.");
        return;
    }
    sfx->ToggleSFX();
    RefreshLabels();
}

// A label is written only when both it and its manager exist; otherwise its text stays as it was.
// The two sources have opposite senses: isOn true reads "On", while IsMuted true reads "Off".
void GameSettingsManager::RefreshLabels() {
    if (engine::UIText* label = musicLabel.Get())
        if (const MusicManager* music = musicManager.Get())
            label->SetText(music->isOn ? "Music: On" : "Music: Off");
    if (engine::UIText* label = sfxLabel.Get())
        if (const SFXManager* sfx = SFXManager::Instance.Get())
            label->SetText(sfx->IsMuted() ? "Sound: Off" : "Sound: On");
}

}  // namespace game
