/*
 * Keeps a process-wide list of functions without duplicates and calls them in the order they were
 * first registered.
 */
#include "engine/app/startup.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<void (*)()>& Callbacks() {
    // Built on first use, so static initialisers in other files can register whatever order they
    // run in.
    static std::vector<void (*)()> callbacks;
    return callbacks;
}
}  // namespace

void RegisterBeforeSceneLoad(void (*callback)()) {
    if (std::find(Callbacks().begin(), Callbacks().end(), callback) == Callbacks().end())
        Callbacks().push_back(callback);
}

void RunBeforeSceneLoad() {
    for (auto* cb : Callbacks()) cb();
}

}  // namespace engine
