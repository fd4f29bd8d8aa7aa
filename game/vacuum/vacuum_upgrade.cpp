/*
 * Registers the fields of two data holders with the reflection system under the names given here:
 * an upgrade's model template, icon and cost, and the three scene objects of a vacuum model.
 */
#include "game/vacuum/vacuum_upgrade.h"

#include "engine/reflect/type_registry.h"

namespace game {

void VacuumUpgrade::Describe(engine::TypeBuilder<VacuumUpgrade>& type) {
    type.Field("vacuumModelTemplate", &VacuumUpgrade::vacuumModelTemplate)
        .Field("upgradeIcon", &VacuumUpgrade::upgradeIcon)
        .Field("requiredResources", &VacuumUpgrade::requiredResources);
}

void VacuumComponents::Describe(engine::TypeBuilder<VacuumComponents>& type) {
    type.Field("vacuumHoseStart", &VacuumComponents::vacuumHoseStart)
        .Field("vacuumHoseMouth", &VacuumComponents::vacuumHoseMouth)
        .Field("vacuumBottom", &VacuumComponents::vacuumBottom);
}

}  // namespace game
