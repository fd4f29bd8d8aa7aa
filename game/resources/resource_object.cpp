// Placeholder bodies so the other modules link while the resource objects are being written;
// replaced by the real ones.
#include "game/resources/resource_object.h"

#include "engine/reflect/type_registry.h"

namespace game {

void ResourceObject::Describe(engine::TypeBuilder<ResourceObject>& type) {
    type.Field("resourceElement", &ResourceObject::resourceElement)
        .Event("OnResourceHarvest", &ResourceObject::OnResourceHarvest)
        .Event("OnResourceDepleted", &ResourceObject::OnResourceDepleted)
        .Event("OnResourceRestocked", &ResourceObject::OnResourceRestocked)
        .Event("OnResourceDisabled", &ResourceObject::OnResourceDisabled);
}

void ResourceObject::Gather() {}
void ResourceObject::SetInHarvestRange(bool, int) {}
void ResourceObject::GatherResourceOneGo() {}
void ResourceObject::RefillResource() {}
void ResourceObject::OnEnable() {}
void ResourceObject::OnDisable() {}
void ResourceObject::OnStart() { curAmount = resourceElement.GetAmount(); }
void ResourceObject::OnResourceDeplet(ResourceObject*) {}
void ResourceObject::OnResourceEnterHarvestRange() {}
void ResourceObject::OnResourceExitHarvestRange() {}
void ResourceObject::GatherResource() {}

VV_REGISTER_TYPE(ResourceObject)

}  // namespace game
