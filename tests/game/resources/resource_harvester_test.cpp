/*
 * Drives a nozzle through a physics world and checks what the harvester gathers, when, and which
 * objects it holds on to. Build loads the vacuum next to the objects of a test, MoveNozzle puts
 * the trigger box over them or away, and Run lets time pass so that the trigger reports the change
 * and the beats fall. The checks then read the inventory, the harvester's range lists and the
 * listener counts. Times are picked on either side of a beat, so a changed step, rate or order of
 * Run calls can move a check across one.
 */
#include "game/resources/resource_harvester.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.h"
#include "game/resources/resource_object.h"
#include "game/resources/spawnable_resource.h"
#include "game/vacuum/vacuum_upgrade.h"
#include "game/vacuum/vacuum_upgrades_manager.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::vec3;

// The vacuum: an upgrades manager with two models, and the nozzle, a kinematic body with a
// trigger box of 2 m that starts far away and is moved over the resource objects.
class ResourceHarvesterTest : public testsupport::ResourceWorld {
protected:
    // Writes what the nozzle scene refers to: two vacuum models, the two upgrades that name them,
    // and a pooled tuft with a stock of one.
    ResourceHarvesterTest() {
        // The number is part of each name, so pass 1 yields the template Vacuum1 with the children
        // "V1 Start", "V1 Mouth" and "V1 Bottom". The upgrade test can thus tell the old model
        // from the new one by name. Start is placed at (1, 2, 3) on purpose: a local position of
        // zero after mounting then shows that the offset was cleared.
        for (int i = 1; i <= 2; ++i) {
            const std::string n = std::to_string(i);
            WriteAsset("templates/Vacuum" + n + ".json", R"({ "objects": [ { "name": "Vacuum)" + n + R"(", "id": "v",
                "components": [ { "type": "VacuumComponents", "vacuumHoseStart": "#v/V)" + n + R"( Start",
                                  "vacuumHoseMouth": "#v/V)" + n + R"( Mouth", "vacuumBottom": "#v/V)" + n + R"( Bottom" } ],
                "children": [ { "name": "V)" + n + R"( Start", "position": [1, 2, 3] }, { "name": "V)" + n + R"( Mouth" },
                              { "name": "V)" + n + R"( Bottom" } ] } ] })");
            WriteAsset("data/upgrade" + n + ".json", R"({ "type": "VacuumUpgrade", "vacuumModelTemplate": "Vacuum)" + n +
                                                         R"(", "requiredResources": [ { "resource": "@data/grass.json", "amount": 5 } ] })");
        }
        WriteAsset("templates/GrassTuft.json", R"({ "objects": [ { "name": "GrassTuft", "id": "t", "components": [
            { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
            { "type": "SpawnableResource", "resourceElement": { "resource": "@data/grass.json", "amount": 1 },
              "spawnableResourceScriptable": "@data/grass_tuft.json", "resourceGO": "#t/Model", "resourceCollider": "#t:BoxCollider" } ],
            "children": [ { "name": "Model" } ] } ] })");
    }

    // Builds the JSON of one resource object with a stock of 3. The extra fields are pasted right
    // after resourceElement, so a non-empty string has to begin with a comma. Some tests pass a
    // second resourceElement this way to change the stock, and count on the later key winning. The
    // name doubles as the id, which the collider reference needs, so it has to be unique in the
    // scene.
    static std::string Resource(const std::string& name, vec3 at, const std::string& fields,
                                const char* kind = "grass") {
        return R"({ "name": ")" + name + R"(", "id": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
               std::to_string(at.y) + ", " + std::to_string(at.z) + R"(], "components": [
                 { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
                 { "type": "ResourceObject", "resourceCollider": "#)" + name + R"(:BoxCollider",
                   "resourceElement": { "resource": "@data/)" + kind + R"(.json", "amount": 3 } )" + fields + " } ] }";
    }

    // Loads the managers, the upgrades, the nozzle and then the given objects, and fills in nozzle
    // and harvester. The trigger box reaches 1 m from its centre along each axis, so at z = -20 it
    // is far from objects around the origin, while one centred 0.6 m from the nozzle, with its
    // half size of 0.25 m, lies well inside.
    void Build(const std::string& objects, const std::string& spawnablePools = "[]") {
        Scene(R"({ "name": "Upgrades", "components": [ { "type": "VacuumUpgradesManager",
                     "upgrades": ["@data/upgrade1.json", "@data/upgrade2.json"] } ] },
                 { "name": "Nozzle", "id": "nozzle", "position": [0, 0, -20], "components": [
                     { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                     { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
                     { "type": "CustomTrigger", "layers": ["Default"] },
                     { "type": "ResourceHarvester", "harvesterTrigger": "#nozzle:CustomTrigger", "harvestRate": 1,
                       "vacuumHoseStartHolder": "#nozzle/HoseStart", "vacuumHoseMouthHolder": "#nozzle/Mouth",
                       "vacuumBottomHolder": "#nozzle/Bottom" } ],
                   "children": [ { "name": "HoseStart" }, { "name": "Mouth" }, { "name": "Bottom" } ] })" +
                  (objects.empty() ? "" : ", " + objects),
              spawnablePools);
        nozzle = Find("Nozzle");
        harvester = nozzle->GetComponent<ResourceHarvester>();
    }
    void MoveNozzle(vec3 to) { nozzle->transform.SetPosition(to); }
    // The step is 0.02 s, so the frequent Run(0.04f) after a move is two steps, enough for the
    // trigger to report the change and far too short for a beat.
    void Run(float seconds) { Step(seconds, 0.02f); }
    // Hides the base method of the same name, which returns the resource itself; hence the
    // qualified call inside. Within these tests Grass() is the amount held in the inventory.
    int Grass() { return Inv().GetResourceAmount(ResourceWorld::Grass()); }

    SceneObject* nozzle = nullptr;
    ResourceHarvester* harvester = nullptr;
};

// Follows four objects over about four beats: one that can be gathered, one that needs level 2,
// one with the vacuum switched off and a collider that is no resource. The vacuum starts at level
// 1, so the tuft gives 1 - 1 + 1 = 1 unit a beat and its stock of 3 lasts three beats.
TEST_F(ResourceHarvesterTest, NozzleOverObjectsHarvestsThemOnItsBeat) {
    Build(Resource("Tuft", {0, 0, 0}, R"(, "requiredHarvesterLevel": 1)") + ", " +
          Resource("Rock", {0.5f, 0, 0}, R"(, "requiredHarvesterLevel": 2)", "stone") + ", " +
          Resource("Post", {-0.5f, 0, 0}, R"(, "vacuumGather": false)") + R"(,
          { "name": "Wall", "position": [0, 0, 0.5], "components": [ { "type": "BoxCollider" } ] })");
    Run(0.5f);
    EXPECT_EQ(harvester->ResourcesInRangeCount(), 0u);
    EXPECT_FALSE(harvester->IsHarvesting());

    MoveNozzle({0, 0, 0});
    Run(0.04f);
    ASSERT_EQ(harvester->ResourcesInRangeCount(), 2u) << "the post (vacuum off) and the plain wall are ignored";
    EXPECT_TRUE(harvester->IsHarvesting());
    EXPECT_TRUE(Get<ResourceObject>("Tuft")->IsInHarvestRange());
    EXPECT_EQ(Get<ResourceObject>("Tuft")->GetHarvesterLevel(), 1);
    EXPECT_FALSE(Get<ResourceObject>("Post")->IsInHarvestRange());

    // About 0.94 s have passed since the move, just short of the beat; the next 0.1 s takes the
    // time to 1.04 s and past it.
    Run(0.9f);
    EXPECT_EQ(Grass(), 0) << "the first portion comes one beat after entering";
    Run(0.1f);
    EXPECT_EQ(Grass(), 1);
    EXPECT_EQ(Created(PopUps()), 2) << "a pop-up for the portion and the level alert of the rock";
    // Now at about 3.14 s, so the second and third beats have emptied the tuft.
    Run(2.1f);
    EXPECT_EQ(Grass(), 3);
    EXPECT_TRUE(Get<ResourceObject>("Tuft")->IsDepleted());
    EXPECT_EQ(Get<ResourceObject>("Rock")->GetCurAmount(), 3) << "too strong: never harvested";
    EXPECT_TRUE(harvester->IsHarvesting()) << "the rock stays on the list, alerting on every beat";
    // Counting from here isolates a single beat: the depleted tuft adds no pop-up, so the one that
    // appears is the rock's alert.
    const int popUps = Created(PopUps());
    Run(1.0f);
    EXPECT_EQ(Created(PopUps()), popUps + 1);

    MoveNozzle({0, 0, -20});
    Run(0.04f);
    EXPECT_EQ(harvester->ResourcesInRangeCount(), 0u);
    EXPECT_FALSE(harvester->IsHarvesting());
    EXPECT_FALSE(Get<ResourceObject>("Rock")->IsInHarvestRange());
}

// Checks that a restock resumes gathering for an object still under the nozzle and does nothing
// for one left behind. The stock is 1, so each beat that reaches the tuft depletes it and starts
// the 2 s wait.
TEST_F(ResourceHarvesterTest, RestockedObjectIsHarvestedOnlyWhereTheNozzleIs) {
    Build(Resource("Tuft", {0, 0, 0}, R"(, "requiredHarvesterLevel": 1, "rechargeTime": 2,
                                        "resourceElement": { "resource": "@data/grass.json", "amount": 1 })"));
    ResourceObject& tuft = *Get<ResourceObject>("Tuft");
    {
        SCOPED_TRACE("the nozzle stays over it");
        MoveNozzle({0, 0, 0});
        Run(1.1f);
        ASSERT_TRUE(tuft.IsDepleted());
        EXPECT_FALSE(harvester->IsHarvesting());
        Run(2.0f);  // restocked at about 3.05 s
        ASSERT_FALSE(tuft.IsDepleted());
        EXPECT_TRUE(harvester->IsHarvesting());
        // The beat is counted from the restock, not from the time the nozzle arrived: with the
        // restock at about 3.05 s, 4.0 s is still too early and 4.2 s is past it.
        Run(0.9f);
        EXPECT_EQ(Grass(), 1) << "the next portion comes one beat after the restock";
        Run(0.2f);
        EXPECT_EQ(Grass(), 2);
    }
    {
        SCOPED_TRACE("the nozzle walks away while it is depleted");
        ASSERT_TRUE(tuft.IsDepleted());
        MoveNozzle({0, 0, -20});
        // The first 3 s cover the 2 s recharge while the nozzle is away; the next 3 s would hold
        // several beats if the restock had put the tuft back on the list.
        Run(3.0f);
        ASSERT_FALSE(tuft.IsDepleted());
        Run(3.0f);
        EXPECT_EQ(Grass(), 2) << "harvested from afar";
        EXPECT_FALSE(tuft.IsInHarvestRange());
        EXPECT_EQ(harvester->ResourcesInRangeCount(), 0u);
        // Leaving the range has to drop the harvester's restock listener even though the tuft was
        // depleted at the time; a leftover one could start gathering from a distance.
        EXPECT_EQ(tuft.OnResourceRestocked.ListenerCount(), 0u);
        MoveNozzle({0, 0, 0});
        Run(1.1f);
        EXPECT_EQ(Grass(), 3) << "back over it, it is harvested again";
    }
}

// Each tuft holds one unit and goes back to its pool during the beat that empties it, so the
// harvester's lists shrink while that beat is still working through them. If removal upset the
// walk, a tuft would be skipped and the count would stop below 3.
TEST_F(ResourceHarvesterTest, BeatSurvivesObjectsReturningToTheirPoolWhileGathered) {
    Build(R"({ "name": "SpawnerA", "components": [ { "type": "ResourceSpawner", "resourceToSpawn": "@data/grass_tuft.json",
                                                    "spawnPosition": "#a" } ] },
             { "name": "A", "id": "a", "position": [0.6, 0, 0] },
             { "name": "B", "id": "b", "position": [-0.6, 0, 0] },
             { "name": "C", "id": "c", "position": [0, 0, 0.6] },
             { "name": "SpawnerB", "components": [ { "type": "ResourceSpawner", "resourceToSpawn": "@data/grass_tuft.json",
                                                    "spawnPosition": "#b" } ] },
             { "name": "SpawnerC", "components": [ { "type": "ResourceSpawner", "resourceToSpawn": "@data/grass_tuft.json",
                                                    "spawnPosition": "#c" } ] })",
          R"([ { "resourceScriptable": "@data/grass_tuft.json", "resourcePool": { "pooledObject": "GrassTuft" } } ])");
    for (const char* s : {"SpawnerA", "SpawnerB", "SpawnerC"}) Get<ResourceSpawner>(s)->SpawnResource();
    MoveNozzle({0, 0, 0});
    Run(0.04f);
    ASSERT_EQ(harvester->ResourcesInRangeCount(), 3u);
    Run(1.0f);
    EXPECT_EQ(Grass(), 3) << "every object of the beat was gathered, though each left the lists";
    EXPECT_EQ(harvester->ResourcesInRangeCount(), 0u);
    EXPECT_EQ(harvester->UndepletedResourcesInRangeCount(), 0u);
    EXPECT_FALSE(harvester->IsHarvesting());
    Pool& tufts = *Pools().GetResourcePool(engine::AssetDatabase::Instance().Load<SpawnableScriptableResource>("data/grass_tuft.json"));
    EXPECT_EQ(tufts.WaitingCount(), 3u) << "all three went back to their pool";
    // Two more beats' worth of time shows that tufts waiting in the pool are neither gathered nor
    // restocked into range.
    Run(2.0f);
    EXPECT_EQ(Grass(), 3);

    // The level-end clear destroys spawned objects in range; the harvester lets go of them.
    Get<ResourceSpawner>("SpawnerA")->SpawnResource();
    Run(0.04f);
    ASSERT_EQ(harvester->ResourcesInRangeCount(), 1u);
    Pools().ClearAllPools();
    // Longer than one beat on purpose: a destroyed tuft still on the list would be touched by the
    // next beat.
    Run(1.5f);
    EXPECT_EQ(harvester->ResourcesInRangeCount(), 0u);
    EXPECT_FALSE(harvester->IsHarvesting());
    EXPECT_EQ(Grass(), 3);
}

// Checks both ways of letting go: an object that is deactivated leaves the harvester's lists, and
// a harvester that is disabled leaves its objects. Listener counts are the evidence, because a
// leftover listener would call back later.
TEST_F(ResourceHarvesterTest, DisabledObjectsAndADisabledHarvesterLetGoOfEverything) {
    Build(Resource("Tuft", {0, 0, 0}, "") + ", " + Resource("Rock", {0.5f, 0, 0}, "", "stone"));
    ResourceObject& tuft = *Get<ResourceObject>("Tuft");
    ResourceObject& rock = *Get<ResourceObject>("Rock");
    MoveNozzle({0, 0, 0});
    Run(0.04f);
    ASSERT_EQ(harvester->ResourcesInRangeCount(), 2u);
    EXPECT_EQ(tuft.OnResourceRestocked.ListenerCount(), 1u);
    EXPECT_EQ(tuft.OnResourceDisabled.ListenerCount(), 1u);

    // There is no Run between the deactivation and the checks, so the release has to happen
    // through the object's own disabled event and not wait for the trigger to report an exit.
    tuft.sceneObject.SetActive(false);
    EXPECT_EQ(harvester->ResourcesInRangeCount(), 1u);
    EXPECT_EQ(tuft.OnResourceDisabled.ListenerCount(), 0u) << "the harvester's listeners leave with the object";
    EXPECT_TRUE(harvester->IsHarvesting());
    rock.sceneObject.SetActive(false);
    EXPECT_FALSE(harvester->IsHarvesting()) << "the last one gone";
    rock.sceneObject.SetActive(true);
    tuft.sceneObject.SetActive(true);
    // Entering again goes through physics, so unlike the release it needs a few steps.
    Run(0.04f);
    ASSERT_EQ(harvester->ResourcesInRangeCount(), 2u) << "re-activated objects enter again";

    CustomTrigger& trigger = *nozzle->GetComponent<CustomTrigger>();
    harvester->SetEnabled(false);
    EXPECT_EQ(trigger.OnEnter.ListenerCount(), 0u);
    EXPECT_EQ(trigger.OnExit.ListenerCount(), 0u);
    EXPECT_EQ(VacuumUpgradesManager::Instance->OnVacuumUpgrade.ListenerCount(), 0u);
    for (ResourceObject* r : {&tuft, &rock}) {
        EXPECT_EQ(r->OnResourceRestocked.ListenerCount(), 0u);
        EXPECT_EQ(r->OnResourceDisabled.ListenerCount(), 0u);
        // The object's own depletion listener has to survive, so the harvester may remove its own
        // listeners but not clear the whole event.
        EXPECT_EQ(r->OnResourceDepleted.ListenerCount(), 1u) << "only its own";
        EXPECT_FALSE(r->IsInHarvestRange());
    }
    EXPECT_FALSE(harvester->IsHarvesting());
    // Less than 0.1 s has passed under the nozzle before the disable, so no beat was due yet and
    // any grass here would come from a beat that outlived it.
    Run(2.0f);
    EXPECT_EQ(Grass(), 0);
}

// Checks how the model is mounted and swapped, and that a portion depends on the level recorded on
// entry. The stock of 50 keeps the tuft from running out, so the portion sizes 2, 2 and 3 can be
// read from the totals 2, 4 and 7.
TEST_F(ResourceHarvesterTest, UpgradeSwapsTheModelAndObjectsInRangeKeepTheirLevel) {
    Build(Resource("Tuft", {0, 0, 0}, R"(, "autoRecharge": false,
                                        "resourceElement": { "resource": "@data/grass.json", "amount": 50 })"));
    SceneObject* start = Find("V1 Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Parent(), Find("HoseStart"));
    EXPECT_EQ(start->transform.LocalPosition(), vec3(0));
    EXPECT_EQ(Find("V1 Mouth")->Parent(), Find("Mouth"));
    EXPECT_EQ(Find("V1 Bottom")->Parent(), Find("Bottom"));

    int upgraded = 0;
    harvester->OnVacuumUpgraded.AddListener([&] { ++upgraded; });
    MoveNozzle({0, 0, 0});
    Run(1.04f);
    EXPECT_EQ(Grass(), 2) << "level 1, required 0: two units";
    // The upgrade asset lists 5 grass, but just 2 are held here and the later total of 4 shows
    // none were taken: the call upgrades without handling the price.
    VacuumUpgradesManager::Instance->UpgradeVacuum();
    Run(0.02f);
    EXPECT_EQ(upgraded, 1);
    EXPECT_EQ(harvester->GetCurUpgradeLevel(), 2);
    EXPECT_EQ(Find("V1 Start"), nullptr) << "the old model is gone";
    ASSERT_NE(Find("V2 Start"), nullptr);
    EXPECT_EQ(Find("V2 Start")->Parent(), Find("HoseStart"));
    EXPECT_NE(harvester->GetCurVacuumUpgrade(), nullptr);
    Run(1.0f);
    EXPECT_EQ(Grass(), 4) << "an object already in range keeps the level it entered with";
    // Leaving and entering again records the new level: 2 - 0 + 1 = 3 units, which takes the total
    // from 4 to 7.
    MoveNozzle({0, 0, -20});
    Run(0.04f);
    MoveNozzle({0, 0, 0});
    Run(1.04f);
    EXPECT_EQ(Grass(), 7) << "after entering again: three units";
}

}  // namespace
}  // namespace game
