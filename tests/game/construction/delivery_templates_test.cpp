// The shipped delivery templates, copied into a level that sets their requirements.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/construction/resource_consumer.h"
#include "game/inventory/inventory.h"
#include "game/quests/requirements_quest.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

// Loads the templates from the source tree's asset folder, so a change to a shipped template or
// resource file can break these tests. One level holds both a zone and a giver, and each test
// walks the player to one of them.
class DeliveryTemplatesTest : public testsupport::WorldTest {
protected:
    DeliveryTemplatesTest() {
        // The asset root is set first, because the level's "@data" paths and templates are looked
        // up after it.
        engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
        engine::ProjectSettings::Load();
        // The zone is at the origin and the giver 20 m along x, so a visit to one does not touch
        // the other. The player starts 20 m back on z, away from both. Each taker is first in its
        // manager's list, which gives the keys ending in _0.
        SpawnText(R"({ "objects": [
          { "name": "Inventory", "components": [ { "type": "Inventory", "resources": [
              { "resource": "@data/resources/grass.json", "amount": 10 },
              { "resource": "@data/resources/stone.json", "amount": 2 } ] } ] },
          { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager", "ResourceConsumers": ["#zone:ResourceConsumer"] } ] },
          { "name": "Quests", "components": [ { "type": "QuestsManager", "Quests": ["#giver:RequirementsQuest"] } ] },
          { "id": "zone", "name": "Bridge Zone", "template": "ConsumeZone", "components": [ { "type": "ResourceConsumer",
              "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 4 },
                                     { "resource": "@data/resources/stone.json", "amount": 2 } ] } ] },
          { "id": "giver", "name": "Old Farmer", "template": "QuestGiver", "position": [20, 0, 0], "components": [ { "type": "RequirementsQuest",
              "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 3 } ] } ] },
          { "name": "Player", "layer": "Player", "position": [0, 1, -20], "components": [
              { "type": "SphereCollider", "radius": 0.4 }, { "type": "RigidBody", "isKinematic": true } ] } ] })");
        player = Find("Player");
    }

    // Returns the object that holds the rows. The path follows the template's hierarchy, so
    // renaming a node there breaks the lookup.
    static SceneObject* PanelOf(SceneObject* taker) {
        return taker->FindChild("Requirements Canvas/Content/Panel");
    }
    // Tells an unused row apart from one that shows an amount. The row object must exist in the
    // template even when it is hidden.
    static std::string RowText(SceneObject* taker, int i) {
        SceneObject* row = PanelOf(taker)->FindChild("Row " + std::to_string(i));
        return row->ActiveSelf() ? row->FindChild("Amount")->GetComponent<engine::UIText>()->Text() : "(hidden)";
    }
    // Runs frames of 5 ms after the move, so that physics sees the new position and the waits
    // between units are followed closely.
    void StandAt(engine::vec3 position, float seconds) {
        player->transform.SetPosition(position);
        Step(seconds, 0.005f);
    }

    SceneObject* player = nullptr;
};

TEST_F(DeliveryTemplatesTest, AConsumeZoneShowsItsRowsOnApproachAndTakesItsRequirements) {
    // The constructor has already loaded the level, so these counts cover loading the templates
    // and applying the level's overrides.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    SceneObject* zone = Find("Bridge Zone");
    auto* consumer = zone->GetComponent<ResourceConsumer>();
    ASSERT_NE(consumer, nullptr);
    EXPECT_EQ(RowText(zone, 0), "0/4");
    EXPECT_EQ(RowText(zone, 1), "0/2");
    // The template has more rows than this level has requirements, and the spare one must be
    // switched off.
    EXPECT_EQ(RowText(zone, 2), "(hidden)");
    EXPECT_FALSE(PanelOf(zone)->ActiveSelf());

    StandAt({0, 1, 3.5f}, 0.1f);  // near, outside the delivery volume
    EXPECT_TRUE(PanelOf(zone)->GetComponent<engine::UIElement>()->IsVisible());
    EXPECT_FALSE(consumer->IsConsuming());
    // Two seconds have to cover six units, 4 grass and 2 stone, and the completion that follows
    // them.
    StandAt({0, 1, 0}, 2.0f);
    EXPECT_TRUE(consumer->IsFullyConsumed());
    EXPECT_EQ(engine::Store::GetString("RESOURCE_CONSUMER_0"), "4,2");
    // 10 grass held at the start less 4 required leaves 6.
    EXPECT_EQ(Inventory::Instance->GetResourceAmount(consumer->requiredResources[0].GetResource()), 6);
    // The player is still standing in the zone, so it is completion that hides the panel and not
    // leaving.
    EXPECT_FALSE(PanelOf(zone)->GetComponent<engine::UIElement>()->IsVisible());
}

TEST_F(DeliveryTemplatesTest, AQuestGiverTakesItsRequirementsAndPutsItsVolumesAway) {
    SceneObject* giver = Find("Old Farmer");
    auto* quest = giver->GetComponent<RequirementsQuest>();
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(RowText(giver, 0), "0/3");
    EXPECT_EQ(RowText(giver, 1), "(hidden)");
    // The player stands 1.2 m from the giver's centre, which must lie inside the delivery volume.
    StandAt({20, 1, 1.2f}, 2.0f);
    EXPECT_TRUE(quest->IsFullyConsumed());
    EXPECT_EQ(engine::Store::GetInt("QUEST_0"), 1);
    EXPECT_EQ(engine::Store::GetString("QUESTVALUE_0"), "3");
    // Completion switches off both volumes but must leave the character standing, so the giver as
    // a whole cannot simply be deactivated.
    EXPECT_FALSE(giver->FindChild("Trigger")->ActiveSelf());
    EXPECT_FALSE(giver->FindChild("Panel Trigger")->ActiveSelf());
    EXPECT_TRUE(giver->FindChild("Character")->ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace game
