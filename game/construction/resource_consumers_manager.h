#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class ResourceConsumer;

// The level's list of consumers (areas, stairs and shops included): a consumer's position in it
// names its stored progress ("RESOURCE_CONSUMER_<position>"), so reordering the list hands the
// saved progress to whichever consumer now stands at that position.
class ResourceConsumersManager : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResourceConsumersManager>& type);

    // The latest manager created.
    static inline engine::Ref<ResourceConsumersManager> Instance;

    std::vector<engine::Ref<ResourceConsumer>> ResourceConsumers;  // designer-set
    int resetConsumerIndex = 0;                                    // designer-set

    // Deletes the stored progress of every position of this level's list (no flush); the
    // consumers in memory keep their amounts, but nothing they still had to write is written.
    void ResetResourceConsumers();
    void ResetSpecificConsumer();

protected:
    void OnCreate() override;
};

}  // namespace game
