/*
 * Waits out a designer-set delay in a routine started with the component, then stores that the
 * intro was watched and asks the LevelManager for the tutorial level.
 */
#include "game/flow/timed_intro_end.h"

#include "engine/core/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/flow/level_manager.h"

namespace game {

void TimedIntroEnd::Describe(engine::TypeBuilder<TimedIntroEnd>& type) {
    type.Field("duration", &TimedIntroEnd::duration).Method("EndIntro", &TimedIntroEnd::EndIntro);
}

void TimedIntroEnd::OnStart() { StartRoutine(Waiting()); }

engine::Routine TimedIntroEnd::Waiting() {
    co_await engine::Wait(duration);
    EndIntro();
}

void TimedIntroEnd::EndIntro() {
    // EndIntro is also exposed by name, so whichever comes first, an outside call or the timer,
    // loads the level.
    if (ended) return;
    ended = true;
    engine::Store::SetInt(SaveKeys::WatchedCinematic, 1);
    if (LevelManager* levels = LevelManager::Instance.Get()) levels->LoadTutorialLevel();
    else engine::Log::Error("The intro ended but there is no LevelManager to load the tutorial.");
}

}  // namespace game
