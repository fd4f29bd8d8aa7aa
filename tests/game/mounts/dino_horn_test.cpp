#include "game/mounts/dino_horn_breaker.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/common/custom_trigger.h"
#include "game/inventory/inventory.h"
#include "game/resources/resource_object.h"
#include "tests/game/mounts/dino_fixture.h"

using engine::vec3;

namespace {

// A rock only a horn takes (the vacuum cannot), `amount` stone, with its collider on the root.
std::string Rock(const std::string& id, vec3 at, int amount = 5) {
    return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "layer": "Resources", "position": [)" +
           std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) + R"(],
        "components": [ { "type": "SphereCollider", "radius": 0.5, "center": [0, 0.6, 0] },
          { "type": "SingleResource", "resourceElement": { "resource": "@data/resources/stone.json", "amount": )" +
           std::to_string(amount) + R"( }, "vacuumGather": false, "autoRecharge": false,
            "resourceCollider": ")" + "#" + id + R"(:SphereCollider" } ] })";
}

class DinoHornTest : public testsupport::DinoWorldTest {
protected:
    game::ResourceObject* Resource(const std::string& name) { return Find(name)->GetComponent<game::ResourceObject>(); }
    engine::Collider* ColliderOf(const std::string& name) { return Find(name)->GetComponent<engine::Collider>(); }
    int Stone() {
        auto* inv = game::Inventory::Instance.Get();
        for (const auto& e : inv->resources)
            if (e.GetResource()->Id() == "Stone") return inv->GetResourceAmount(e.GetResource());
        return -1;
    }
    // A contact with the horn's volume, as the physics reports it.
    void Touch(const std::string& name) { horn->hornTrigger->OnEnter.Invoke(ColliderOf(name)); }
    void CountAttacks() {
        horn->onAttack.AddListener([this] { ++attacks; });
        horn->onResourceAttacked.AddListener([this] { ++hits; });
    }
    int attacks = 0;
    int hits = 0;
};

TEST_F(DinoHornTest, RidingIntoARockStrikesItAndTakesItWhole) {
    LoadDino(Rock("Rock", {0, 0, 10.5f}));
    CountAttacks();
    ASSERT_EQ(Stone(), 0);
    Mount();
    SetStick({0, 1});
    for (int i = 0; i < 120 && !horn->IsAttacking(); ++i) Frame();
    ASSERT_TRUE(horn->IsAttacking());
    EXPECT_EQ(attacks, 1);
    Frame();
    EXPECT_EQ(dino->animator->CurrentStateName(), "Attack");
    // The attack clip strikes a little later: the sensor takes the whole stock in one go.
    Step(0.6f);
    EXPECT_TRUE(Resource("Rock")->IsDepleted());
    EXPECT_EQ(Stone(), 5);
    EXPECT_EQ(hits, 1);
    EXPECT_FALSE(horn->IsAttacking());
    EXPECT_FALSE(horn->resourceSensor->sceneObject.ActiveInHierarchy());
}

TEST_F(DinoHornTest, ContactsDuringAnAttackAndDepletedResourcesStartNothing) {
    LoadDino(Rock("Near", {3, 0, 0}) + "," + Rock("Other", {-3, 0, 0}) + "," + Rock("Empty", {6, 0, 0}));
    CountAttacks();
    Resource("Empty")->GatherResourceOneGo();
    Touch("Empty");
    EXPECT_FALSE(horn->IsAttacking());
    Touch("Near");
    ASSERT_TRUE(horn->IsAttacking());
    Touch("Other");  // still attacking: ignored
    EXPECT_EQ(attacks, 1);
    // The strike ends the attack (nothing is in the sensor here); the horn charges again.
    horn->TriggerResourceSensor();
    Step(0.1f);
    EXPECT_FALSE(horn->IsAttacking());
    Touch("Other");
    EXPECT_EQ(attacks, 2);
}

TEST_F(DinoHornTest, TheStrikeTakesEveryResourceInTheSensor) {
    // The sensor reaches 0.7 to 3.3 m ahead of the body; the far rock is out of it.
    LoadDino(Rock("Left", {-0.8f, 0, 8.2f}, 4) + "," + Rock("Right", {0.8f, 0, 8.2f}, 3) + "," +
             Rock("Far", {0, 0, 12}, 7));
    CountAttacks();
    horn->TriggerResourceSensor();
    Step(0.2f);
    EXPECT_TRUE(Resource("Left")->IsDepleted());
    EXPECT_TRUE(Resource("Right")->IsDepleted());
    EXPECT_FALSE(Resource("Far")->IsDepleted());
    EXPECT_EQ(Stone(), 7);
    EXPECT_EQ(hits, 2);
}

TEST_F(DinoHornTest, TheHornStillChargesAfterBeingSwitchedOffAndOn) {
    LoadDino(Rock("Rock", {3, 0, 0}));
    CountAttacks();
    Touch("Rock");
    ASSERT_TRUE(horn->IsAttacking());
    // Switched off mid-attack: no strike is left pending.
    horn->SetEnabled(false);
    EXPECT_FALSE(horn->IsAttacking());
    horn->SetEnabled(true);
    Touch("Rock");
    EXPECT_TRUE(horn->IsAttacking());
    EXPECT_EQ(attacks, 2);
    horn->TriggerResourceSensor();
    Step(0.1f);
    EXPECT_FALSE(horn->IsAttacking());
}

}  // namespace
