/*
 * Connects a component to one delivery progress event while it is enabled, and turns that progress
 * into a number of objects to show. OnEnable picks the event and remembers its source for
 * OnDisable. Consuming is virtual, so the subscription made in the base class reaches the filler's
 * override without the filler subscribing itself.
 */
#include "game/construction/consumer_listener.h"

#include <cmath>

#include "engine/reflect/type_registry.h"
#include "game/construction/resource_consumer.h"
#include "game/quests/requirements_quest.h"

namespace game {

void ConsumerListener::Describe(engine::TypeBuilder<ConsumerListener>& type) {
    type.Field("consumer", &ConsumerListener::consumer)
        .Field("consumerQuest", &ConsumerListener::consumerQuest)
        .Method("Consuming", &ConsumerListener::Consuming);
}

void ConsumerListener::Consuming(float) {}

// With neither source set nothing is subscribed, and OnDisable then finds both remembered Refs
// empty.
void ConsumerListener::OnEnable() {
    if (RequirementsQuest* quest = consumerQuest.Get()) {
        quest->OnConsuming.AddListener(this, &ConsumerListener::Consuming);
        listenedQuest = quest;
    } else if (ResourceConsumer* target = consumer.Get()) {
        target->OnConsuming.AddListener(this, &ConsumerListener::Consuming);
        listenedConsumer = target;
    }
}

void ConsumerListener::OnDisable() {
    if (RequirementsQuest* quest = listenedQuest.Get())
        quest->OnConsuming.RemoveListener(this, &ConsumerListener::Consuming);
    if (ResourceConsumer* target = listenedConsumer.Get())
        target->OnConsuming.RemoveListener(this, &ConsumerListener::Consuming);
    listenedQuest.Reset();
    listenedConsumer.Reset();
}

void ConsumerContainerFiller::Describe(engine::TypeBuilder<ConsumerContainerFiller>& type) {
    type.Base<ConsumerListener>().Field("containerObjects", &ConsumerContainerFiller::containerObjects);
}

size_t ConsumerContainerFiller::FilledCount(float progress, size_t count) {
    if (!(progress > 0)) return 0;  // NaN included
    // A hair of tolerance, so 3 of 5 delivered (0.6 in floats) fills exactly 3.
    const double filled = std::floor(static_cast<double>(progress) * static_cast<double>(count) + 1e-4);
    // Progress 0.5 of 5 objects gives 2.5, so 2. The cap at count keeps the caller's index in
    // range when progress exceeds 1.
    return filled >= static_cast<double>(count) ? count : static_cast<size_t>(filled);
}

void ConsumerContainerFiller::Consuming(float progress) {
    const size_t filled = FilledCount(progress, containerObjects.size());
    // Starts from 0 each time, so a jump from 0.2 to 0.8 also shows the objects in between.
    for (size_t i = 0; i < filled; ++i)
        if (engine::SceneObject* obj = containerObjects[i].Get()) obj->SetActive(true);
}

}  // namespace game
