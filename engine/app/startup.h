#pragma once

namespace engine {

// Functions the runner calls once at start-up, before the first scene loads.
bool RegisterBeforeSceneLoad(void (*callback)());
void RunBeforeSceneLoad();

}  // namespace engine
