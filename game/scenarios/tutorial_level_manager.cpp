/*
 * Runs the tutorial level from fade-in to the change of level. OnStart gives the player control
 * and shows the movement hint, which OnUpdate takes away once it counts as dismissed.
 * AutoMoveCharacterToBoat then takes control back, sends the character walking and records the
 * tutorial as finished; MoveBoat clears resources and inventory and starts the Boarding routine,
 * which hops the character on deck and sends the boat off; LoadFirstLevel ends it. The flags
 * boarding, sailing and leaving each let their step run once and are not reset here, so repeated
 * events do no harm.
 */
#include "game/scenarios/tutorial_level_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/rigid_body.h"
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

// tutorialActive is public but left out here: it is run-time state that OnStart sets. The methods
// listed are the ones that level events reach by name.
void TutorialLevelManager::Describe(engine::TypeBuilder<TutorialLevelManager>& type) {
    type.Field("playerAIController", &TutorialLevelManager::playerAIController)
        .Field("boat", &TutorialLevelManager::boat)
        .Field("player", &TutorialLevelManager::player)
        .Field("movementTutorialUIE", &TutorialLevelManager::movementTutorialUIE)
        .Field("blackFadingUIE", &TutorialLevelManager::blackFadingUIE)
        .Field("boatSeat", &TutorialLevelManager::boatSeat)
        .Field("boardingDuration", &TutorialLevelManager::boardingDuration)
        .Method("FinishedTutorial", &TutorialLevelManager::FinishedTutorial)
        .Method("LoadFirstLevel", &TutorialLevelManager::LoadFirstLevel)
        .Method("MoveBoat", &TutorialLevelManager::MoveBoat)
        .Method("AutoMoveCharacterToBoat", &TutorialLevelManager::AutoMoveCharacterToBoat);
}

// The designer's reference wins; without one, or once it no longer resolves, the level's current
// player is taken and kept for later calls. Callers still have to test for null.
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
    // The creature controller and the player's input drive the same character, so the controller
    // is paused while the player steers.
    if (AI_Controller* ai = playerAIController.Get())
        ai->PauseMovement(true);
    else
        engine::Log::Warning("TutorialLevelManager on " + sceneObject.Path() +
                             " has no creature controller to walk the character onto the boat.");
}

void TutorialLevelManager::OnUpdate() {
    // tutorialActive is tested first, so the dismissal check is no longer made once the hint is
    // gone.
    if (tutorialActive && MovementHintDismissed()) DismissMovementHint();
}

void TutorialLevelManager::DismissMovementHint() {
    if (engine::UIElement* hint = movementTutorialUIE.Get()) hint->Hide();
    tutorialActive = false;
}

void TutorialLevelManager::AutoMoveCharacterToBoat() {
    if (boarding) return;
    boarding = true;
    // A player who reaches the boat with the hint still up would otherwise carry it on screen
    // through the boarding.
    if (tutorialActive) DismissMovementHint();
    if (RigidPlayerController* p = Player()) p->SetControlled(false);
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    if (WaitAtPointBehaviour* walker = Walker())
        walker->ManualMoveToPoint();
    else
        engine::Log::Warning(
            "TutorialLevelManager on " + sceneObject.Path() +
            ": the character has no WaitAtPointBehaviour; it cannot walk onto the boat.");
    // The finish is recorded as the walk begins, even when there is no walker, so progress does
    // not depend on the character reaching the deck.
    FinishedTutorial();
}

// Stores the finished flag and drops what the tutorial left behind: quests, resource consumers,
// checkpoint, chest and hint keys. It has no guard of its own, since calling it again writes the
// same flag and deletes the same keys. Managers that are absent are skipped.
void TutorialLevelManager::FinishedTutorial() {
    engine::Store::SetInt(SaveKeys::FinishedTutorialLevel, 1);
    if (QuestsManager* quests = QuestsManager::Instance.Get()) quests->ResetQuests();
    if (ResourceConsumersManager* consumers = ResourceConsumersManager::Instance.Get())
        consumers->ResetResourceConsumers();
    engine::Store::DeleteKey(SaveKeys::CheckpointIndex);
    engine::Store::DeleteKey(SaveKeys::LevelChestTaken);
    // The tutorial's hint keys would otherwise wait under "HINT_" + i for the first level's hints.
    if (HintsManager* hints = HintsManager::Instance.Get()) hints->ClearHintKeys();
    // Flushing comes last so that the flag and the deleted keys go out together.
    engine::Store::Flush();
}

void TutorialLevelManager::MoveBoat() {
    if (sailing) return;
    sailing = true;
    // Pools and inventory are emptied here and not in FinishedTutorial, so what the character
    // carries lasts through the walk to the boat.
    if (ResourcesPool* pools = ResourcesPool::Instance.Get()) pools->ClearAllPools();
    if (Inventory* inventory = Inventory::Instance.Get()) inventory->WipeInventoryData();
    engine::Store::Flush();
    // Boarding places the character by hand beyond the end of the walkable surface, so both the
    // creature controller and its navigation agent must let go before the hop starts.
    if (AI_Controller* ai = playerAIController.Get()) {
        ai->PauseMovement(true);
        if (auto* agent = ai->sceneObject.GetComponent<engine::NavMeshAgent>())
            agent->SetEnabled(false);
    }
    // AutoMoveCharacterToBoat has normally done this already; it is repeated because an event can
    // call MoveBoat directly.
    if (InputManager* input = InputManager::Instance.Get()) input->SetInput(false);
    if (RigidPlayerController* p = Player()) p->SetControlled(false);
    // The boat's arrival is what calls LoadFirstLevel, so without a boat nothing else would move
    // the game on.
    if (!boat) {
        engine::Log::Warning("TutorialLevelManager on " + sceneObject.Path() +
                             " has no boat; the first level loads now.");
        LoadFirstLevel();
        return;
    }
    StartRoutine(Boarding());
}

// A hop from the pier onto the deck; then the boat's passenger carrier takes the character
// along, nothing parented to it.
engine::Routine TutorialLevelManager::Boarding() {
    RigidPlayerController* p = Player();
    if (p && boatSeat) {
        const engine::vec3 from = p->transform.Position();
        // The target lies above the seat by the player's height plus the ground check radius,
        // which puts the character's origin over the deck and not in it.
        const engine::vec3 to = boatSeat->transform.Position() +
                                engine::vec3(0, p->playerHeight + p->groundCheckRadius, 0);
        const double start = engine::Time::Now();
        for (;;) {
            // t runs from 0 to 1 over boardingDuration. A duration of zero or less gives 1 at
            // once, which avoids the division and makes the hop a single placement.
            const float t = boardingDuration > 0
                                ? std::clamp(static_cast<float>((engine::Time::Now() - start) /
                                                                boardingDuration),
                                             0.0f, 1.0f)
                                : 1.0f;
            // Frames pass between turns of the loop, so the player is fetched anew each time and
            // the routine ends if it is gone.
            if (!(p = player.Get())) co_return;
            // A straight line plus a parabola: 4t(1 - t) is 0 at both ends and 1 half-way, so the
            // lift is 0.45 at t = 0.25 and peaks at 0.6 at t = 0.5.
            const engine::vec3 at =
                from + (to - from) * t + engine::vec3(0, 0.6f * 4 * t * (1 - t), 0);
            // Body and transform are set to the same point, so physics and the drawn character do
            // not disagree about where it stands.
            if (engine::RigidBody* body = p->Body()) body->Teleport(at, p->transform.Rotation());
            p->transform.SetPosition(at);
            // The test follows the placement, so the last pass has put the character exactly on
            // the target.
            if (t >= 1) break;
            co_await engine::NextFrame();
        }
        // The carrier counts what stands in its volume after a physics step.
        co_await engine::NextPhysicsStep();
        co_await engine::NextPhysicsStep();
    }
    // With no player or no seat the hop is skipped and the boat still leaves. The boat is looked
    // up again because frames may have passed since MoveBoat tested it.
    if (MovablePlatform* b = boat.Get()) b->MoveToEnd();
}

// Both the boat's arrival and MoveBoat's path without a boat end here; the flag keeps the load
// from being asked for twice. It is set before the manager is looked up, so a missing manager is
// reported once.
void TutorialLevelManager::LoadFirstLevel() {
    if (leaving) return;
    leaving = true;
    if (LevelManager* levels = LevelManager::Instance.Get())
        levels->LoadFirstLevel();
    else
        engine::Log::Error(
            "The tutorial ended but there is no LevelManager to load the first level.");
}

}  // namespace game
