#pragma once
#include <string>

#include "engine/reflect/data_asset.h"

namespace game {

// One resource kind (grass, stone, snow...). The asset itself is the kind: lookups key on the
// pointer, and `id` only names the kind's stored amount.
class Resource : public engine::DataAsset {
public:
    static void Describe(engine::TypeBuilder<Resource>& type);

    const std::string& Id() const { return id; }
    const std::string& ResourceIcon() const { return resourceIcon; }

    std::string id;            // designer-set; unique across kinds
    std::string resourceIcon;  // designer-set; sprite path
};

// Names one kind of spawnable resource object; every spawner, device and factory naming the same
// asset shares one pool of those objects.
class SpawnableScriptableResource : public engine::DataAsset {
public:
    static void Describe(engine::TypeBuilder<SpawnableScriptableResource>& type);

    const Resource* GetResource() const { return resourceType; }

    const Resource* resourceType = nullptr;  // designer-set
};

}  // namespace game
