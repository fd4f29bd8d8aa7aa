/*
 * Holds a table of type names with the field and method names that each must register, and looks
 * them up in the engine's type registry. Names shared by several types are kept in common lists
 * and joined for each row. Nothing is loaded or run, so the test covers names and not the
 * behaviour behind them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/type_registry.h"

namespace game {
namespace {

// Level and template files name these fields, events and methods; a misspelt registration
// would drop the designer's value with only a load error.
TEST(ResourceFieldsTest, LevelFilesCanSetEveryDesignerField) {
    // Events such as OnResourceHarvest stand among the fields, because they are looked up with
    // FindField too.
    struct Case {
        const char* type;
        std::vector<std::string> fields;
        std::vector<std::string> methods;
    };
    // The names must match the data files letter for letter, odd spellings such as
    // resoureceUIESpawnPoint included. Renaming one means changing the registration, the data and
    // this list together.
    const std::vector<std::string> object = {
        "resourceElement", "rechargeTime", "requiredHarvesterLevel", "customGatherAmount", "autoRecharge",
        "vacuumGather", "useCustomGatherDelay", "customGatherDelay", "resoureceUIESpawnPoint", "resourceCollider",
        "OnResourceHarvest", "OnResourceDepleted", "OnResourceRestocked", "OnResourceDisabled"};
    const std::vector<std::string> objectMethods = {"Gather", "GatherResourceOneGo", "RefillResource"};
    // Takes the first list by value and appends to that copy, so the shared lists stay as they are
    // and calls can be nested.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Shared by three of the rows below. StagedResource has only torque and chunksSpawnForce of
    // these, so it names them itself.
    const std::vector<std::string> thrower = {"useVibration", "vibrationPower", "alwaysSpawnOneChunk", "torque",
                                              "chunksSpawnForce"};
    // The names are a minimum: an extra registered field passes unnoticed, so a new designer field
    // is covered only once it is added here.
    const Case cases[] = {
        {"ResourceObject", object, objectMethods},
        {"SingleResource", with(with(object, thrower), {"resourceGO", "depletVFX", "depletSFX"}), objectMethods},
        {"SingleResourceGroup", with(with(object, thrower), {"resourcesGOList", "depletVFX", "depletSFX"}), objectMethods},
        {"StagedResource", with(object, {"torque", "chunksSpawnForce", "chunksSpawnRadius", "chunksSpawnTransform"}),
         objectMethods},
        {"SpawnableResource", with(with(object, thrower), {"spawnableResourceScriptable", "resourceGO"}),
         with(objectMethods, {"Respawn"})},
        {"ResourceSpawner", {"spawnSFX", "resourceToSpawn", "spawnPosition"}, {"SpawnResource"}},
        {"DestructableResource", {"destructableParent", "destructableChunks", "scaleToZero", "durationToZeroScale",
                                  "destructionSFX"}, {"DestroyResource", "ResetDestructable"}},
        {"ResourceHarvester", {"harvesterTrigger", "hoseAnimator", "harvestVFX", "harvestRate", "vacuumHoseStartHolder",
                               "vacuumHoseMouthHolder", "vacuumBottomHolder", "OnVacuumUpgraded"}, {}},
        {"ResourcesManager", {"resourceItems"}, {}},
        {"VacuumUpgradesManager", {"defaultUpgradeIndex", "upgrades", "OnVacuumUpgrade"},
         {"UpgradeVacuum", "ResetUpgradeLevel", "RefreshUpgrade"}},
        {"VacuumComponents", {"vacuumHoseStart", "vacuumHoseMouth", "vacuumBottom"}, {}},
        {"VacuumUpgrade", {"vacuumModelTemplate", "upgradeIcon", "requiredResources"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::TypeInfo* type = engine::TypeRegistry::Find(c.type);
        // Has to stop here, since the loops below use the pointer. A missing type therefore ends
        // the test before the later rows, while a missing field or method is reported by name and
        // the loop goes on.
        ASSERT_NE(type, nullptr);
        for (const std::string& f : c.fields) EXPECT_NE(type->FindField(f), nullptr) << f;
        for (const std::string& m : c.methods) EXPECT_NE(type->FindMethod(m), nullptr) << m;
    }
}

}  // namespace
}  // namespace game
