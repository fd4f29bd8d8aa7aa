/*
 * Stops and restarts the game around a menu element, driven by the Escape key or by calls to the
 * bound methods. Pause and Resume change what is visible and then go through SetPaused, the one
 * place that writes `paused` and passes it on to the application. OnUpdate compares that flag with
 * the menu's visibility each frame, so a menu hidden from elsewhere also ends the pause. Before
 * opening, the menu asks the scene manager, the level manager and the popup queue whether one of
 * them has the screen.
 */
#include "game/ui/pause_menu.h"

#include "engine/app/application.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_element.h"
#include "game/flow/level_manager.h"
#include "game/ui/game_settings_manager.h"
#include "game/ui/popup_queue.h"

namespace game {

void PauseMenu::Describe(engine::TypeBuilder<PauseMenu>& type) {
    type.Field("menuUIE", &PauseMenu::menuUIE)
        .Field("quitButton", &PauseMenu::quitButton)
        .Method("Pause", &PauseMenu::Pause)
        .Method("Resume", &PauseMenu::Resume)
        .Method("TogglePause", &PauseMenu::TogglePause)
        .Method("OpenSettings", &PauseMenu::OpenSettings)
        .Method("Quit", &PauseMenu::Quit);
}

void PauseMenu::OnCreate() {
    Instance = this;
    if (engine::UIElement* menu = menuUIE.Get()) menu->Hide(true);
    else engine::Log::Warning("PauseMenu on " + sceneObject.Path() + " has no menu; Escape will not pause the game.");
}

void PauseMenu::OnStart() {
    if (LevelManager* levels = LevelManager::Instance.Get()) {
        levels->OnLoadStart.AddListener(this, &PauseMenu::ResumeForLoad);
        listening = true;
    }
}

void PauseMenu::OnDestroy() {
    // Set only when OnStart found a level manager, so a menu that never subscribed removes
    // nothing.
    if (listening)
        if (LevelManager* levels = LevelManager::Instance.Get())
            levels->OnLoadStart.RemoveListener(this, &PauseMenu::ResumeForLoad);
    // A menu destroyed while open would otherwise leave the application's Menu pause switched on
    // with this object gone.
    SetPaused(false);
    // Another menu may have put itself into Instance since; only the current holder clears it.
    if (Instance.Get() == this) Instance.Reset();
}

bool PauseMenu::CanPause() const {
    const engine::SceneManager* scenes = engine::SceneManager::Instance();
    // Build indices 0 and 1 never pause; index 2 is the first that can.
    if (!scenes || scenes->IsLoading() || scenes->ActiveBuildIndex() <= 1) return false;
    if (const LevelManager* levels = LevelManager::Instance.Get(); levels && levels->IsLoading()) return false;
    if (const PopupQueue* popups = PopupQueue::Instance.Get(); popups && popups->IsShowing()) return false;
    return menuUIE.Get() != nullptr;
}

void PauseMenu::Pause() {
    if (paused || !CanPause()) return;
    // CanPause has just found menuUIE set, so it is used here without another test.
    menuUIE->Show();
    SetPaused(true);
}

void PauseMenu::Resume() {
    if (GameSettingsManager* settings = GameSettingsManager::Instance.Get()) settings->CloseSettingsPanel();
    // This also runs at each load start through ResumeForLoad, when the menu may well be hidden
    // already.
    if (engine::UIElement* menu = menuUIE.Get(); menu && menu->IsVisible()) menu->Hide();
    SetPaused(false);
}

void PauseMenu::TogglePause() {
    if (paused) Resume();
    else Pause();
}

void PauseMenu::OpenSettings() {
    if (GameSettingsManager* settings = GameSettingsManager::Instance.Get()) settings->OpenSettingsPanel();
    else engine::Log::Warning("PauseMenu found no settings to open.");
}

void PauseMenu::Quit() {
    engine::Store::Flush();
    engine::Application::Quit();
}

void PauseMenu::OnUpdate() {
    // Something else closed the menu (a load, say): the game goes on.
    if (paused && (!menuUIE || !menuUIE->IsVisible())) SetPaused(false);
    if (!engine::Input::GetKeyDown("escape")) return;
    // One press must not close a popup and open the menu as well. IsShowing covers a queue that
    // updates after this menu, TookEscapeThisFrame one that has already hidden its popup in this
    // frame.
    if (const PopupQueue* popups = PopupQueue::Instance.Get();
        popups && (popups->IsShowing() || popups->TookEscapeThisFrame()))
        return;
    GameSettingsManager* settings = GameSettingsManager::Instance.Get();
    if (paused && settings && settings->IsSettingsPanelOpen()) settings->CloseSettingsPanel();
    else TogglePause();
}

void PauseMenu::SetPaused(bool value) {
    // Repeated calls pass nothing on, so Resume and OnDestroy need not check whether a pause is
    // on.
    if (paused == value) return;
    paused = value;
    engine::Application::SetPaused(engine::Application::PauseReason::Menu, value);
}

}  // namespace game
