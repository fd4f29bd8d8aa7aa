#include "game/scenarios/tutorial_level_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "game/common/save_keys.h"
#include "game/construction/resource_consumers_manager.h"
#include "game/creatures/ai_controller.h"
#include "game/creatures/wait_at_point_behaviour.h"
#include "game/devices/platforms.h"
#include "game/flow/level_manager.h"
#include "game/hints/hints_manager.h"
#include "game/inventory/inventory.h"
#include "game/player/input_manager.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/quests_manager.h"
#include "game/resources/resources_pool.h"
#include "game/scenarios/movement_hint.h"

namespace game {

void TutorialLevelManager::Describe(engine::TypeBuilder<TutorialLevelManager>& type) {
    type.Field("playerAIController", &TutorialLevelManager::playerAIController)
        .Field("boat", &TutorialLevelManager::boat)
        .Field("player", &TutorialLevelManager::player)
        .Field("movementTutorialUIE", &TutorialLevelManager::movementTutorialUIE)
        .Field("blackFadingUIE", &TutorialLevelManager::blackFadingUIE)
        .Method("FinishedTutorial", &TutorialLevelManager::FinishedTutorial)
        .Method("LoadFirstLevel", &TutorialLevelManager::LoadFirstLevel)
        .Method("MoveBoat", &TutorialLevelManager::MoveBoat)
        .Method("AutoMoveCharacterToBoat", &TutorialLevelManager::AutoMoveCharacterToBoat);
}

RigidPlayerController* TutorialLevelManager::Player() {
    if (!player) player = RigidPlayerController::Instance;
    return player.Get();
}

WaitAtPointBehaviour* TutorialLevelManager::Walker() const {
    const AI_Controller* ai = playerAIController.Get();
    return ai ? ai->sceneObject.GetComponent<WaitAtPointBehaviour>() : nullptr;
}

void TutorialLevelManager::OnStart() {
    FadeInLevel(blackFadingUIE.Get());
    if (engine::UIElement* hint = movementTutorialUIE.Get()) hint->Show();
    tutorialActive = true;
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(true);
    if (AI_Controller* ai = playerAIController.Get()) ai->PauseMovement(true);
    else engine::Log::Warning("TutorialLevelManager on " + sceneObject.Path() +
                              " has no creature controller to walk the character onto the boat.");
}

void TutorialLevelManager::OnUpdate() {
    if (tutorialActive && MovementHintDismissed()) DismissMovementHint();
}

void TutorialLevelManager::DismissMovementHint() {
    if (engine::UIElement* hint = movementTutorialUIE.Get()) hint->Hide();
    tutorialActive = false;
}

void TutorialLevelManager::AutoMoveCharacterToBoat() {
    if (boarding) return;
    boarding = true;
    if (tutorialActive) DismissMovementHint();
    if (RigidPlayerController* p = Player()) p->SetControlled(false);
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    if (WaitAtPointBehaviour* walker = Walker()) walker->ManualMoveToPoint();
    else engine::Log::Warning("TutorialLevelManager on " + sceneObject.Path() +
                              ": the character has no WaitAtPointBehaviour; it cannot walk onto the boat.");
    FinishedTutorial();
}

void TutorialLevelManager::FinishedTutorial() {
    engine::Store::SetInt(SaveKeys::FinishedTutorialLevel, 1);
    if (QuestsManager* quests = QuestsManager::Instance.Get()) quests->ResetQuests();
    if (ResourceConsumersManager* consumers = ResourceConsumersManager::Instance.Get())
        consumers->ResetResourceConsumers();
    engine::Store::DeleteKey(SaveKeys::CheckpointIndex);
    engine::Store::DeleteKey(SaveKeys::LevelChestTaken);
    // The tutorial's hint keys would otherwise wait under "HINT_" + i for the first level's hints.
    if (HintsManager* hints = HintsManager::Instance.Get()) hints->ClearHintKeys();
    engine::Store::Flush();
}

void TutorialLevelManager::MoveBoat() {
    if (sailing) return;
    sailing = true;
    if (ResourcesPool* pools = ResourcesPool::Instance.Get()) pools->ClearAllPools();
    if (Inventory* inventory = Inventory::Instance.Get()) inventory->WipeInventoryData();
    engine::Store::Flush();
    if (AI_Controller* ai = playerAIController.Get()) {
        ai->PauseMovement(true);
        if (auto* agent = ai->sceneObject.GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
    }
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    if (RigidPlayerController* p = Player()) p->SetControlled(false);
    // The boat's passenger carrier takes the character along; nothing is parented to it.
    if (MovablePlatform* b = boat.Get()) b->MoveToEnd();
    else {
        engine::Log::Warning("TutorialLevelManager on " + sceneObject.Path() + " has no boat; the first level loads now.");
        LoadFirstLevel();
    }
}

void TutorialLevelManager::LoadFirstLevel() {
    if (leaving) return;
    leaving = true;
    if (LevelManager* levels = LevelManager::Instance.Get()) levels->LoadFirstLevel();
    else engine::Log::Error("The tutorial ended but there is no LevelManager to load the first level.");
}

}  // namespace game
