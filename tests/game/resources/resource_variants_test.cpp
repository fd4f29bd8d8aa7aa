/*
 * Checks what the resource variants add to plain gathering: the chunks they throw, the parts they
 * hide and show, and how they come back. Each test loads its object with a scene string or through
 * Bush, gathers by direct calls, and compares the chunks found in the world and the active state
 * of child objects. Positions are read before time is stepped, so they are the spawn positions,
 * untouched by physics. The destructable test gathers nothing; it follows a break over time and
 * back to the hidden start state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/rigid_body.h"
#include "game/resources/destructable_resource.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/single_resource.h"
#include "game/resources/single_resource_group.h"
#include "game/resources/staged_resource.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::vec3;

// Adds the chunk search and the piece group that the tests share.
class ResourceVariantsTest : public testsupport::ResourceWorld {
protected:
    // Gathers the chunks present in the loaded world. The group test takes the last entry as the
    // newest chunk, so it counts on the search returning them in the order they were made.
    std::vector<ResourceChunk*> Chunks() {
        std::vector<ResourceChunk*> out;
        World().FindAllOfType(out);
        return out;
    }
    // The group "Bush": `pieces` pieces 1 m apart along x, the given stock and portion size.
    SingleResourceGroup& Bush(int pieces, int stock, int portion) {
        std::string list, children;
        for (int i = 0; i < pieces; ++i) {
            const std::string n = "P" + std::to_string(i);
            list += (i ? ", " : "") + std::string("\"#bush/") + n + "\"";
            children += (i ? ", " : "") + std::string(R"({ "name": ")") + n + R"(", "position": [)" +
                        std::to_string(i) + ", 0, 0] }";
        }
        Scene(R"({ "name": "Bush", "id": "bush", "position": [0, 0, 10], "components": [
                   { "type": "SingleResourceGroup", "autoRecharge": false, "customGatherAmount": [)" +
              std::to_string(portion) + R"(], "resourceElement": { "resource": "@data/grass.json", "amount": )" +
              std::to_string(stock) + R"( }, "resourcesGOList": [)" + list + R"(] } ],
                 "children": [ )" + children + " ] }");
        return *Get<SingleResourceGroup>("Bush");
    }
    // Reads each piece's own active flag, in piece order.
    std::vector<bool> Shown(int pieces) {
        std::vector<bool> out;
        SceneObject* bush = Find("Bush");
        for (int i = 0; i < pieces; ++i)
            out.push_back(bush->FindChild("P" + std::to_string(i))->ActiveSelf());
        return out;
    }
};

// Runs the same rock with and without the one-chunk setting: 5 units reach the inventory either
// way, and just the number of chunks differs, 5 or 1. Chunks are expected at Model, 1 m above the
// object itself.
TEST_F(ResourceVariantsTest, SingleResourceThrowsOneChunkPerUnitOrJustOne) {
    for (bool one : {false, true}) {
        SCOPED_TRACE(one ? "one chunk" : "one per unit");
        Scene(std::string(R"({ "name": "Rock", "id": "rock", "components": [
                   { "type": "SingleResource", "rechargeTime": 1, "resourceGO": "#rock/Model", "alwaysSpawnOneChunk": )") +
              (one ? "true" : "false") + R"(,
                     "resourceElement": { "resource": "@data/grass.json", "amount": 5 } } ],
                 "children": [ { "name": "Model", "position": [0, 1, 0] } ] })");
        SingleResource& rock = *Get<SingleResource>("Rock");
        // Subtracting this makes the check independent of what the inventory starts a round with.
        const int held = Inv().GetResourceAmount(Grass());  // what the last round saved
        rock.SetInHarvestRange(true, 4);  // portions of five
        rock.Gather();
        EXPECT_EQ(Inv().GetResourceAmount(Grass()) - held, 5);
        EXPECT_EQ(Created(GrassChunks()), one ? 1 : 5);
        for (ResourceChunk* c : Chunks()) EXPECT_EQ(c->transform.Position(), vec3(0, 1, 0));
        EXPECT_TRUE(rock.IsDepleted());
        SceneObject* model = Find("Rock")->FindChild("Model");
        EXPECT_FALSE(model->ActiveSelf()) << "hidden while depleted";
        // The call on a depleted object must not throw chunks, even with the setting that throws
        // one chunk whatever the amount.
        rock.GatherResourceOneGo();
        EXPECT_EQ(Created(GrassChunks()), one ? 1 : 5) << "nothing taken, nothing thrown";
        // The recharge time is 1 s, so this runs just past the restock.
        Step(1.1f);
        EXPECT_FALSE(rock.IsDepleted());
        EXPECT_TRUE(model->ActiveSelf()) << "shown again on restock";
    }
}

// Covers three ratios of stock to pieces: portions that match the pieces, too few portions for
// them, and the whole stock in one go. The index names the piece that the next portion comes from.
TEST_F(ResourceVariantsTest, GroupHidesOnePiecePerPortion) {
    {
        // A stock of 8 in portions of 2 gives four portions for four pieces, so the last portion
        // and the last piece go together and the index has wrapped back to 0 by the refill.
        SCOPED_TRACE("4 pieces, stock 8, portions of 2");
        SingleResourceGroup& bush = Bush(4, 8, 2);
        bush.SetInHarvestRange(true, 1);
        const std::vector<std::vector<bool>> expected = {
            {false, true, true, true}, {false, false, true, true}, {false, false, false, true}, {false, false, false, false}};
        for (size_t i = 0; i < expected.size(); ++i) {
            const size_t before = Chunks().size();
            bush.Gather();
            EXPECT_EQ(Shown(4), expected[i]) << "after portion " << i + 1;
            std::vector<ResourceChunk*> chunks = Chunks();
            // A portion of 2 adds two chunks, and the ones from earlier portions are still in the
            // world, hence the count relative to before.
            ASSERT_EQ(chunks.size(), before + 2);
            EXPECT_EQ(chunks.back()->transform.Position(), vec3(static_cast<float>(i), 0, 10)) << "thrown from piece " << i;
        }
        EXPECT_TRUE(bush.IsDepleted());
        bush.RefillResource();
        EXPECT_EQ(Shown(4), (std::vector<bool>{true, true, true, true}));
        bush.Gather();
        EXPECT_EQ(Shown(4), (std::vector<bool>{false, true, true, true})) << "the next portion comes from piece 0";
    }
    {
        // Two portions hide P0 and P1 and leave the index at 2. P2 never gives a portion; it
        // disappears because the group is depleted.
        SCOPED_TRACE("3 pieces, stock 2, portions of 1");
        SingleResourceGroup& bush = Bush(3, 2, 1);
        bush.SetInHarvestRange(true, 1);
        bush.Gather();
        bush.Gather();
        EXPECT_TRUE(bush.IsDepleted());
        EXPECT_EQ(Shown(3), (std::vector<bool>{false, false, false})) << "the depletion hides the third piece";
        EXPECT_EQ(bush.GetCurResourceGOIndex(), 2);
        bush.RefillResource();
        EXPECT_EQ(bush.GetCurResourceGOIndex(), 2) << "a restock does not reset the piece";
    }
    {
        SCOPED_TRACE("whole stock at once never leaves the last piece current");
        SingleResourceGroup& bush = Bush(2, 4, 1);
        bush.SetInHarvestRange(true, 1);
        // Takes 4 units at once, where single portions would have needed four beats: one chunk is
        // still thrown per unit, and the index reads 0 afterwards.
        bush.GatherResourceOneGo();
        EXPECT_EQ(bush.GetCurResourceGOIndex(), 0);
        EXPECT_EQ(Created(GrassChunks()), 4);
    }
}

// Level 3 gives portions of 3 - 0 + 1 = 4, so two beats take 8 of the 9 units and the final call
// takes the last one. The three calls together have to throw as many chunks as there were units.
TEST_F(ResourceVariantsTest, StagedResourceSpraysChunksAroundItsPoint) {
    for (float radius : {0.0f, 1.5f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        Scene(R"({ "name": "Dune", "id": "dune", "components": [
                   { "type": "StagedResource", "chunksSpawnTransform": "#dune/Spout", "chunksSpawnRadius": )" +
              std::to_string(radius) + R"(, "chunksSpawnForce": 2,
                     "resourceElement": { "resource": "@data/grass.json", "amount": 9 } } ],
                 "children": [ { "name": "Spout", "position": [2, 3, 4] } ] })");
        StagedResource& dune = *Get<StagedResource>("Dune");
        dune.SetInHarvestRange(true, 3);  // portions of four
        dune.Gather();
        dune.Gather();
        dune.GatherResourceOneGo();
        EXPECT_EQ(dune.GetCurAmount(), 0);
        std::vector<ResourceChunk*> chunks = Chunks();
        ASSERT_EQ(chunks.size(), 9u) << "one chunk per unit";
        for (ResourceChunk* c : chunks) {
            const float d = glm::distance(c->transform.Position(), vec3(2, 3, 4));
            // With a radius of 0 the position has to match exactly. Otherwise the chunk may lie
            // anywhere within the radius, and the small margin allows for rounding in the
            // distance.
            if (radius == 0.0f) {
                EXPECT_EQ(c->transform.Position(), vec3(2, 3, 4));
            } else {
                EXPECT_LE(d, radius + 1e-4f);
            }
            EXPECT_EQ(c->GetResource(), Grass());
            // The chunk template is kinematic, so a body that no longer is shows the chunk was
            // released when thrown.
            EXPECT_FALSE(c->GetRigidBody()->IsKinematic());
        }
    }
}

// Follows one full break, from hidden and held still, through falling and shrinking, back to
// hidden with scale, position and kinematic state restored. The crate can then break again, which
// the second half relies on.
TEST_F(ResourceVariantsTest, DestructableBreaksShrinksAndReassemblesHidden) {
    Scene(R"({ "name": "Crate", "id": "crate", "components": [
               { "type": "DestructableResource", "destructableParent": "#crate/Pieces", "scaleToZero": true,
                 "destructableChunks": ["#crate/Pieces/A", "#crate/Pieces/B"] } ],
             "children": [ { "name": "Pieces", "children": [
                 { "name": "A", "position": [0.5, 1, 0], "components": [ { "type": "BoxCollider", "size": [0.4, 0.4, 0.4] }, { "type": "RigidBody" } ] },
                 { "name": "B", "position": [-0.5, 1, 0], "components": [ { "type": "BoxCollider", "size": [0.4, 0.4, 0.4] }, { "type": "RigidBody" } ] } ] } ] })");
    DestructableResource& crate = *Get<DestructableResource>("Crate");
    SceneObject* pieces = Find("Crate")->FindChild("Pieces");
    SceneObject* a = pieces->FindChild("A");
    EXPECT_FALSE(pieces->ActiveSelf()) << "hidden until destruction";
    EXPECT_TRUE(a->GetComponent<engine::RigidBody>()->IsKinematic());

    // Showing the pieces and freeing their bodies happens at once, before any step.
    crate.DestroyResource();
    EXPECT_TRUE(pieces->ActiveSelf());
    EXPECT_FALSE(a->GetComponent<engine::RigidBody>()->IsKinematic());
    Step(1.0f);
    // The scale runs from 1 to 0 over 2 s, so after 1 s it is near 0.5; the tolerance covers the
    // granularity of the steps.
    EXPECT_NEAR(a->transform.LocalScale().x, 0.5f, 0.03f) << "halfway through the default 2 s";
    EXPECT_LT(a->transform.LocalPosition().y, 1.0f) << "falling apart";
    // This brings the time to 2.05 s, just past the end of the shrink, when the pieces are put
    // back together out of sight.
    Step(1.05f);
    EXPECT_FALSE(pieces->ActiveSelf());
    EXPECT_EQ(a->transform.LocalScale(), vec3(1));
    EXPECT_EQ(a->transform.LocalPosition(), vec3(0.5f, 1, 0));
    EXPECT_TRUE(a->GetComponent<engine::RigidBody>()->IsKinematic());

    // A reset from outside during the shrink ends it.
    crate.DestroyResource();
    Step(0.5f);
    crate.ResetDestructable();
    // A shrink that survived the reset would be 1.5 s in at this point, with a scale near 0.25
    // instead of 1.
    Step(1.0f);
    EXPECT_EQ(a->transform.LocalScale(), vec3(1));
    EXPECT_FALSE(pieces->ActiveSelf());
}

}  // namespace
}  // namespace game
