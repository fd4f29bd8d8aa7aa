#pragma once
#include <string>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/data_asset.h"
#include "game/resources/resource_element.h"

namespace game {

// One step of the vacuum: the model to show, the shop icon and the price.
class VacuumUpgrade : public engine::DataAsset {
public:
    static void Describe(engine::TypeBuilder<VacuumUpgrade>& type);

    const engine::Template* vacuumModelTemplate = nullptr;  // root carries VacuumComponents
    std::string upgradeIcon;                                // sprite path
    std::vector<ResourceElement> requiredResources;         // the cost

    const engine::Template* GetVacuumModelTemplate() const { return vacuumModelTemplate; }
    const std::string& GetUpgradeIcon() const { return upgradeIcon; }
    const std::vector<ResourceElement>& GetRequiredResources() const { return requiredResources; }
};

// The three parts of a vacuum model, which the harvester mounts on the player.
class VacuumComponents : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VacuumComponents>& type);

    engine::Ref<engine::SceneObject> vacuumHoseStart;  // designer-set
    engine::Ref<engine::SceneObject> vacuumHoseMouth;  // designer-set
    engine::Ref<engine::SceneObject> vacuumBottom;     // designer-set
};

}  // namespace game
