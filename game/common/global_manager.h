#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

// Lives on the root of the "GlobalManager" template, which is copied into the world before the
// first scene loads and kept across every level change.
class GlobalManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GlobalManager>& type);
    static inline engine::Ref<GlobalManager> Instance;

    // Has the runner copy the template in before the first scene loads; asking again changes
    // nothing.
    static void SpawnBeforeFirstScene();

protected:
    void OnCreate() override;

private:
    // Called once by the runner before the first scene is loaded.
    static void SpawnGlobalManager();
};

}  // namespace game
