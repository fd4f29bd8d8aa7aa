#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace game {

class ResourceObject;

// A crab whose shell carries harvestable parts: tells the level once as many depletions as it
// has parts have happened, and again once as many restocks have.
class CrabBehaviour : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CrabBehaviour>& type);

    std::vector<engine::Ref<ResourceObject>> resources;
    engine::Event<> OnDeplet;
    engine::Event<> OnRestock;
    int curDepletedResourcesCount = 0;
    int curRestockedResourcesCount = 0;

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void CountDepletion(ResourceObject* part);
    void CountRestock(ResourceObject* part);
    int PartCount() const { return static_cast<int>(resources.size()); }
};

}  // namespace game
