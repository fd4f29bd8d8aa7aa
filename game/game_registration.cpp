/*
 * Fills the type registry with the game's classes under string names and, through a second entry
 * point, has the GlobalManager spawned before the first scene. RegisterGameTypes mixes two kinds
 * of call: direct lines that pair one class with its name, and module functions such as
 * RegisterHatTypes that are handed the same registry to add a group. It keeps no state of its own,
 * and no call uses a result of an earlier one.
 */
#include "game/game_registration.h"

#include "engine/reflect/type_registry.h"
#include "game/animators/animators_registration.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_clip.h"
#include "game/audio/sfx_manager.h"
#include "game/bonus/bonus_registration.h"
#include "game/camera/camera_rig.h"
#include "game/camera/camera_collision_fader.h"
#include "game/camera/camera_transition.h"
#include "game/cinematics/cutscene_registration.h"
#include "game/camera/fadeble_object.h"
#include "game/common/animator_event_trigger.h"
#include "game/common/custom_object_type_trigger.h"
#include "game/common/custom_trigger.h"
#include "game/common/easing_type.h"
#include "game/common/global_manager.h"
#include "game/common/multi_event_trigger.h"
#include "game/common/object_type.h"
#include "game/common/rotator.h"
#include "game/construction/area.h"
#include "game/currency/currency_registration.h"
#include "game/construction/constructable_building.h"
#include "game/construction/consumer_listener.h"
#include "game/construction/resource_consumer.h"
#include "game/construction/resource_consumers_manager.h"
#include "game/construction/resource_factory.h"
#include "game/construction/stairs_unlocker.h"
#include "game/creatures/creatures_registration.h"
#include "game/devices/devices_registration.h"
#include "game/cinematics/intro_registration.h"
#include "game/hints/hints_registration.h"
#include "game/scenarios/scenarios_registration.h"
#include "game/flow/checkpoint.h"
#include "game/flow/checkpoints_manager.h"
#include "game/flow/level_floor.h"
#include "game/flow/level_manager.h"
#include "game/flow/level_trigger.h"
#include "game/flow/timed_intro_end.h"
#include "game/flow/tutorial_exit.h"
#include "game/hats/hats_registration.h"
#include "game/map/map_registration.h"
#include "game/inventory/inventory.h"
#include "game/inventory/resource_bar.h"
#include "game/inventory/resource_element_ui.h"
#include "game/inventory/resource_ui_e.h"
#include "game/inventory/resources_manager.h"
#include "game/inventory/ui_manager.h"
#include "game/minigames/minigames_registration.h"
#include "game/mounts/mounts_registration.h"
#include "game/player/fixed_joystick.h"
#include "game/player/floating_joystick.h"
#include "game/player/input_manager.h"
#include "game/player/on_screen_stick.h"
#include "game/player/player_attachments.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/quest.h"
#include "game/quests/exchange_quests_registration.h"
#include "game/quests/quest_analytics_holder.h"
#include "game/quests/quests_manager.h"
#include "game/quests/requirements_quest.h"
#include "game/resources/destructable_resource.h"
#include "game/resources/resource.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resource_harvester.h"
#include "game/resources/resource_object.h"
#include "game/resources/resource_visuals.h"
#include "game/resources/resources_pool.h"
#include "game/resources/single_resource.h"
#include "game/resources/single_resource_group.h"
#include "game/resources/spawnable_resource.h"
#include "game/resources/staged_resource.h"
#include "game/travel/travel_registration.h"
#include "game/rewards/rewards_registration.h"
#include "game/ui/game_settings_manager.h"
#include "game/ui/rating_popup_handler.h"
#include "game/ui/safe_area_manager.h"
#include "game/ui/screen_ui_registration.h"
#include "game/ui/thanks_for_playing_popup.h"
#include "game/vacuum/attractable.h"
#include "game/vacuum/bend_attractor.h"
#include "game/vacuum/hose_animator.h"
#include "game/vacuum/vacuum_collector.h"
#include "game/vacuum/vacuum_upgrade.h"
#include "game/vacuum/vacuum_upgrade_shop.h"
#include "game/vacuum/vacuum_upgrades_manager.h"

namespace game {

// The class and its string are paired by hand. The compiler checks that the class exists, but not
// that the string is the one data files use, so renaming a class leaves its string as it was, and
// changing a string means changing the data with it. Only type names are given here; field and
// method names come from the class itself, as TimedIntroEnd::Describe does for duration and
// EndIntro.
void RegisterGameTypes(engine::TypeRegistry& registry) {
    registry.Register<CustomTrigger>("CustomTrigger");
    registry.Register<CustomObjectTypeTrigger>("CustomObjectTypeTrigger");
    registry.Register<AnimatorEventTrigger>("AnimatorEventTrigger");
    registry.Register<Rotator>("Rotator");
    registry.Register<MultiEventTrigger>("MultiEventTrigger");
    registry.Register<ObjectType>("ObjectType");
    // No include above is named after these parameter types. They arrive with a header named after
    // another type, so an include that seems to have no matching line here may still be needed.
    registry.Register<CustomParameters>("CustomParameters");
    registry.Register<EaseInOutParameters>("EaseInOutParameters");
    registry.Register<EaseInOutElasticParameters>("EaseInOutElasticParameters");
    registry.Register<EasingEquationsParameters>("EasingEquationsParameters");
    registry.Register<EasingType>("EasingType");
    // Used by both functions of this file: registered here by name, and asked by
    // RegisterGameStartup to spawn its copy.
    registry.Register<GlobalManager>("GlobalManager");
    RegisterObjectTypeNames(registry);

    registry.Register<MusicManager>("MusicManager");
    registry.Register<SFXManager>("SFXManager");
    registry.Register<SFXClip>("SFXClip");

    // TimedIntroEnd and TutorialExit do not find the LevelManager through the registry but through
    // LevelManager::Instance at run time: the first asks it for the tutorial level, the second for
    // the first level. Registering them only lets data name them and their exposed methods, such
    // as FinishAndLeave.
    registry.Register<TimedIntroEnd>("TimedIntroEnd");
    registry.Register<LevelManager>("LevelManager");
    registry.Register<LevelTrigger>("LevelTrigger");
    registry.Register<Checkpoint>("Checkpoint");
    registry.Register<TutorialExit>("TutorialExit");
    registry.Register<CheckpointsManager>("CheckpointsManager");
    registry.Register<LevelFloor>("LevelFloor");

    registry.Register<ThanksForPlayingPopup>("ThanksForPlayingPopup");
    registry.Register<RatingPopupHandler>("RatingPopupHandler");
    registry.Register<GameSettingsManager>("GameSettingsManager");
    RegisterScreenUITypes(registry);
    registry.Register<SafeAreaManager>("SafeAreaManager");

    registry.Register<CameraRig>("CameraRig");
    registry.Register<CameraTransition>("CameraTransition");
    // CameraMan has no include of its own name; it comes in with another header.
    registry.Register<CameraMan>("CameraMan");
    registry.Register<CameraCollisionFader>("CameraCollisionFader");
    // The string follows the class's spelling letter for letter. A lookup by name needs the same
    // spelling in the data, so changing one side alone breaks the match.
    registry.Register<FadebleObject>("FadebleObject");

    registry.Register<OnScreenStick>("OnScreenStick");
    // The four types from here to RigidPusher come from headers named after something else, so
    // search for the class name rather than the file name.
    registry.Register<PlayerAnimationEvents>("PlayerAnimationEvents");
    registry.Register<PlayerSoundEffects>("PlayerSoundEffects");
    registry.Register<ParentPlayerToTransform>("ParentPlayerToTransform");
    registry.Register<RigidPusher>("RigidPusher");
    registry.Register<FixedJoystick>("FixedJoystick");
    // Shared through InputManager::Instance: TutorialExit turns input off when leaving, and
    // HatsManager turns it off while the hats menu is open.
    registry.Register<InputManager>("InputManager");
    registry.Register<FloatingJoystick>("FloatingJoystick");
    registry.Register<RigidPlayerController>("RigidPlayerController");

    registry.Register<SingleResource>("SingleResource");
    registry.Register<Resource>("Resource");
    registry.Register<SpawnableScriptableResource>("SpawnableScriptableResource");
    // The base and its handlers are registered one by one, each under its own name; a new handler
    // class needs its own line here before data can name it.
    registry.Register<ResourceVisualsBase>("ResourceVisualsBase");
    registry.Register<ResourceVisualsHandler>("ResourceVisualsHandler");
    registry.Register<ResourceVisualsHandlerCustom>("ResourceVisualsHandlerCustom");
    registry.Register<ResourceVisualsHandlerMultiScale>("ResourceVisualsHandlerMultiScale");
    registry.Register<StagedResource>("StagedResource");
    registry.Register<ResourceObject>("ResourceObject");
    registry.Register<SingleResourceGroup>("SingleResourceGroup");
    registry.Register<ResourceChunk>("ResourceChunk");
    registry.Register<SpawnableResource>("SpawnableResource");
    registry.Register<ResourceSpawner>("ResourceSpawner");
    // TutorialExit empties this pool before it wipes the Inventory, so that chunks in flight do
    // not reach the first level.
    registry.Register<ResourcesPool>("ResourcesPool");
    registry.Register<ResourceHarvester>("ResourceHarvester");
    registry.Register<DestructableResource>("DestructableResource");

    registry.Register<UIManager>("UIManager");
    // TutorialExit wipes its data on leaving the tutorial and flushes the store straight after.
    registry.Register<Inventory>("Inventory");
    registry.Register<ResourceUIE>("ResourceUIE");
    registry.Register<ResourcesManager>("ResourcesManager");
    registry.Register<ResourceElementUI>("ResourceElementUI");
    registry.Register<ResourceBar>("ResourceBar");

    registry.Register<ConsumerListener>("ConsumerListener");
    registry.Register<ConsumerContainerFiller>("ConsumerContainerFiller");
    registry.Register<ConstructableBuilding>("ConstructableBuilding");
    registry.Register<ResourceConsumer>("ResourceConsumer");
    registry.Register<ResourceFactory>("ResourceFactory");
    registry.Register<StairsUnlocker>("StairsUnlocker");
    registry.Register<Area>("Area");
    // TutorialExit resets this manager and the QuestsManager below when the tutorial is finished,
    // through their Instance and not by registered name.
    registry.Register<ResourceConsumersManager>("ResourceConsumersManager");

    registry.Register<Quest>("Quest");
    registry.Register<QuestsManager>("QuestsManager");
    registry.Register<QuestAnalyticsHolder>("QuestAnalyticsHolder");
    registry.Register<RequirementsQuest>("RequirementsQuest");
    RegisterExchangeQuestTypes(registry);

    // From here on, module functions take over from single lines for whole groups. The registry is
    // passed by reference, so what they add lands beside the types above.
    RegisterCurrencyTypes(registry);
    RegisterRewardTypes(registry);
    RegisterBonusTypes(registry);
    // The hat classes, such as HatData and HatsManager, have no direct line in this function; look
    // for them in the hats module.
    RegisterHatTypes(registry);

    registry.Register<BendAttractor>("BendAttractor");
    registry.Register<VacuumUpgradeShop>("VacuumUpgradeShop");
    registry.Register<VacuumUpgradesManager>("VacuumUpgradesManager");
    registry.Register<Attractable>("Attractable");
    // Like VacuumComponents below, this type has no include named after it.
    registry.Register<AttractableChain>("AttractableChain");
    registry.Register<VacuumUpgrade>("VacuumUpgrade");
    registry.Register<VacuumComponents>("VacuumComponents");
    registry.Register<HoseAnimator>("HoseAnimator");
    registry.Register<VacuumCollector>("VacuumCollector");

    // Nothing discovers these functions by itself: a new module needs both its include above and a
    // call here. A class that joins an existing module belongs in that module's function, which
    // leaves this list unchanged.
    RegisterTravelTypes(registry);
    RegisterMountTypes(registry);
    RegisterCreatureTypes(registry);
    RegisterMinigameTypes(registry);
    RegisterDeviceTypes(registry);
    RegisterIntroTypes(registry);
    RegisterScenarioTypes(registry);
    RegisterHintTypes(registry);
    RegisterMapTypes(registry);
    RegisterAnimatorTypes(registry);
    RegisterCutsceneTypes(registry);
}

// Kept apart from RegisterGameTypes because it spawns an object instead of filling the registry,
// and so has its own moment to run.
void RegisterGameStartup() { GlobalManager::SpawnBeforeFirstScene(); }

}  // namespace game
