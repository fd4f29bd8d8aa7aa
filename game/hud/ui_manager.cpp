// Placeholder bodies so the other modules link while the HUD is being written; replaced by the
// real ones.
#include "game/hud/ui_manager.h"

namespace game {

void UIManager::InitializeResourceUI(const Resource*, int) {}
void UIManager::OnResourceAmountChange(const Resource*, int) {}
void UIManager::CheckAvailableResources() {}
void UIManager::ResetAllElements() {}
void UIManager::OnCreate() { Instance = this; }
void UIManager::OnStart() {}
void UIManager::OnDisable() {}

}  // namespace game
