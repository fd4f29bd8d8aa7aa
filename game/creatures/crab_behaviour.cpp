/*
 * Counts the depletions and restocks of the parts listed in `resources` and raises one event each
 * time a count reaches the number of parts. The two counts run independently, fed by handlers that
 * OnEnable connects to each part present and OnDisable takes off again.
 */
#include "game/creatures/crab_behaviour.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "game/resources/resource_object.h"

namespace game {

void CrabBehaviour::Describe(engine::TypeBuilder<CrabBehaviour>& type) {
    type.Field("resources", &CrabBehaviour::resources)
        .Event("OnDeplet", &CrabBehaviour::OnDeplet)
        .Event("OnRestock", &CrabBehaviour::OnRestock);
}

void CrabBehaviour::OnEnable() {
    bool missing = false;
    for (const auto& ref : resources) {
        ResourceObject* part = ref.Get();
        if (!part) {
            missing = true;
            // The parts after a gap are still wired, so the gap is only noted here and reported
            // once after the loop.
            continue;
        }
        part->OnResourceDepleted.AddListener(this, &CrabBehaviour::CountDepletion);
        part->OnResourceRestocked.AddListener(this, &CrabBehaviour::CountRestock);
    }
    if (missing)
        engine::Log::Warning("CrabBehaviour on " + sceneObject.Path() +
                             " misses one of its shell's parts; it never tells that all are harvested.");
}

void CrabBehaviour::OnStart() {
    curDepletedResourcesCount = 0;
    curRestockedResourcesCount = 0;
}

void CrabBehaviour::OnDisable() {
    for (const auto& ref : resources)
        if (ResourceObject* part = ref.Get()) {
            part->OnResourceDepleted.RemoveListener(this, &CrabBehaviour::CountDepletion);
            part->OnResourceRestocked.RemoveListener(this, &CrabBehaviour::CountRestock);
        }
}

// With a PartCount of 3 the first two depletions return early; the third raises OnDeplet, and the
// count goes back to 0 for the next round.
void CrabBehaviour::CountDepletion(ResourceObject*) {
    if (++curDepletedResourcesCount != PartCount()) return;
    OnDeplet.Invoke();
    curDepletedResourcesCount = 0;
}

void CrabBehaviour::CountRestock(ResourceObject*) {
    if (++curRestockedResourcesCount != PartCount()) return;
    OnRestock.Invoke();
    curRestockedResourcesCount = 0;
}

}  // namespace game
