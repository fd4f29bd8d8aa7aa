#pragma once
#include <unordered_map>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/resources/resource.h"

namespace game {

class Inventory;

// The registry of one presentation record per resource kind.
class ResourcesManager : public engine::Component {
public:
    // What the game shows of one kind: its HUD bar, its chunk and the colours of its amount.
    struct ResourceItem {
        static void Describe(engine::TypeBuilder<ResourceItem>& type);

        const Resource* resource = nullptr;
        engine::Ref<engine::SceneObject> resourceBar;  // the object of the kind's HUD bar
        const engine::Template* chunkTemplate = nullptr;
        engine::Ref<engine::SceneObject> poolHolder;
        std::vector<engine::Ref<engine::SceneObject>> resourcePool;
        engine::Color additionColor;
        engine::Color defaultColor;
    };

    static void Describe(engine::TypeBuilder<ResourcesManager>& type);

    // The first registry created; a later one removes itself.
    static inline engine::Ref<ResourcesManager> Instance;

    std::vector<ResourceItem> resourceItems;  // designer-set, one per kind

    // Null for a kind without a record.
    ResourceItem* GetResourceItem(const Resource* resource);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    std::unordered_map<const Resource*, ResourceItem*> resourceItemsDictionary;
    engine::Ref<Inventory> inventory;
};

}  // namespace game
