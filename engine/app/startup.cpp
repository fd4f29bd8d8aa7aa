#include "engine/app/startup.h"

#include <vector>

namespace engine {

namespace {
std::vector<void (*)()>& Callbacks() {
    static std::vector<void (*)()> callbacks;
    return callbacks;
}
}  // namespace

bool RegisterBeforeSceneLoad(void (*callback)()) {
    Callbacks().push_back(callback);
    return true;
}

void RunBeforeSceneLoad() {
    for (auto* cb : Callbacks()) cb();
}

}  // namespace engine
