#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace game {

class ResourceConsumer;
class RequirementsQuest;

// Follows the delivery progress of a requirements quest or, without one, of a consumer.
class ConsumerListener : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ConsumerListener>& type);

    engine::Ref<ResourceConsumer> consumer;        // designer-set
    engine::Ref<RequirementsQuest> consumerQuest;  // designer-set, wins over consumer

    // Progress from 0 to 1; does nothing here.
    virtual void Consuming(float progress);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What OnEnable subscribed to, so OnDisable leaves the same event.
    engine::Ref<ResourceConsumer> listenedConsumer;
    engine::Ref<RequirementsQuest> listenedQuest;
};

// Shows the first floor(progress x count) of its objects as deliveries arrive; never hides any.
class ConsumerContainerFiller : public ConsumerListener {
public:
    static void Describe(engine::TypeBuilder<ConsumerContainerFiller>& type);

    std::vector<engine::Ref<engine::SceneObject>> containerObjects;  // designer-set, in fill order

    void Consuming(float progress) override;
    static size_t FilledCount(float progress, size_t count);
};

}  // namespace game
