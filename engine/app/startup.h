#pragma once

namespace engine {

// Functions the runner calls once at start-up, before the first scene loads. A callback
// registered again keeps its first place and runs once.
void RegisterBeforeSceneLoad(void (*callback)());
void RunBeforeSceneLoad();

}  // namespace engine
