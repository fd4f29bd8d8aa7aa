// Placeholder bodies so the consumers' subclasses link while the consumer is being written;
// replaced by the real ones.
#include "game/construction/resource_consumer.h"

namespace game {

void ResourceConsumer::Initialize(std::string _consumerSaveId, std::string _consumerGameId) {
    consumerSaveId = std::move(_consumerSaveId);
    consumerGameId = std::move(_consumerGameId);
}
float ResourceConsumer::GetConsumerProgress() const { return 0.0f; }
void ResourceConsumer::ForceCompleteConsumption() {}
void ResourceConsumer::ResetResources() {}
void ResourceConsumer::StartConsuming() {}
void ResourceConsumer::StopConsuming() {}
bool ResourceConsumer::PlayerGotEnoughResources() const { return false; }
void ResourceConsumer::RefreshRequirementsUI() {}
void ResourceConsumer::LoadResourceElements() {}
void ResourceConsumer::SaveResourceElements() {}
void ResourceConsumer::OnEnable() {}
void ResourceConsumer::OnDisable() {}
void ResourceConsumer::OnStart() {}
void ResourceConsumer::OnEnter(engine::Collider*) {}
void ResourceConsumer::OnStay(engine::Collider*) {}
void ResourceConsumer::OnExit(engine::Collider*) {}
void ResourceConsumer::OnConsumtionComplete() {}
void ResourceConsumer::OnPanelTriggerEnter(engine::Collider*) {}
void ResourceConsumer::OnPanelTriggerExit(engine::Collider*) {}

}  // namespace game
