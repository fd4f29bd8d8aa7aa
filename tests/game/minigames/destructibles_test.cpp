/*
 * Checks how a bomb flings wall chunks and then shrinks them away, and how a wall hands its areas
 * to that bomb one after another. Scenes are assembled from JSON snippets with short times: the
 * blast comes 0.5 s after the call, shrinking starts 1 s later and takes 2 s, so a chunk is gone
 * about 3.5 s after the call. The wall moves on to its next area as soon as it is told to destroy
 * one, while the physical effects follow as frames are stepped.
 */
#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "game/minigames/bomb.h"
#include "game/minigames/destructable_wall.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

using engine::vec3;

namespace {

// Builds scene text for chunks and a bomb. Chunks use their id as their name too, so the same
// string serves for references and for lookups.
class DestructiblesTest : public testsupport::WorldTest {
protected:
    // A chunk resting on nothing: kinematic until blown.
    static std::string Chunk(const std::string& id, vec3 at, float scale = 1) {
        return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "position": [)" + std::to_string(at.x) + "," +
               std::to_string(at.y) + "," + std::to_string(at.z) + R"(], "scale": [)" + std::to_string(scale) + "," +
               std::to_string(scale) + "," + std::to_string(scale) + R"(], "components": [
                 { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] }, { "type": "RigidBody", "isKinematic": true,
                   "useGravity": false } ] })";
    }
    // The extra text goes in behind the last bomb field, so it must start with a comma or be
    // empty.
    static std::string BombJson(const std::string& targets = "") {
        return R"({ "id": "bomb", "name": "Bomb", "components": [ { "type": "Bomb", "explosionDelay": 0.5,
                    "explosionForce": 5, "radius": 10, "hideAfter": 1, "hidingDuration": 2)" + targets + R"( } ] })";
    }
    engine::SceneObject* Any(const std::string& name) { return testsupport::FindAny(World(), name); }
    // The found object is used unchecked, so the id must exist in the loaded scene.
    engine::RigidBody* Body(const std::string& id) { return Any(id)->GetComponent<engine::RigidBody>(); }
};

TEST_F(DestructiblesTest, AWallOfThreeAreasFallsInThreeBlastsWithItsMarkersInTurn) {
    std::string objects;
    // Chunks stand at x 0, 2 and 4 with their marker one unit in front at z -1. Each pair ends in
    // a comma, the last one too, because the bomb's text follows directly.
    for (int a = 0; a < 3; ++a)
        objects += Chunk("c" + std::to_string(a), {static_cast<float>(a) * 2, 1, 0}) + R"(, { "id": "m)" +
                   std::to_string(a) + R"(", "name": "m)" + std::to_string(a) + R"(", "position": [)" +
                   std::to_string(a * 2) + R"(, 1, -1] },)";
    LoadSceneText(R"({ "objects": [ )" + objects + BombJson() + R"(,
      { "id": "wall", "name": "Wall", "components": [ { "type": "DestructableWall", "bomb": "#bomb:Bomb",
          "wallAreas": [ { "wallChunks": ["#c0:RigidBody"], "targetIndicator": "#m0" },
                         { "wallChunks": ["#c1:RigidBody"], "targetIndicator": "#m1" },
                         { "wallChunks": ["#c2:RigidBody"], "targetIndicator": "#m2" } ] } ] } ] })");
    auto* wall = Any("Wall")->GetComponent<game::DestructableWall>();
    int destroyed = 0;
    wall->OnWallDestroy.AddListener([&] { ++destroyed; });
    auto markers = [&] {
        std::string s;
        for (const char* m : {"m0", "m1", "m2"}) s += Any(m)->ActiveSelf() ? '1' : '0';
        return s;
    };
    Frame();
    EXPECT_EQ(markers(), "000");  // nothing marked until the level asks
    wall->SetCurAreaTarget(true);
    EXPECT_EQ(markers(), "100");

    // The marker moves on at once, before the blast, and the bomb jumps to where the first marker
    // stands.
    wall->DestroyCurrentArea();
    EXPECT_EQ(markers(), "010");
    EXPECT_EQ(Any("Bomb")->transform.Position(), vec3(0, 1, -1));
    // Flung after the bomb's delay, shrinking from hideAfter later, gone hidingDuration after that.
    Step(0.45f);
    EXPECT_TRUE(Body("c0")->IsKinematic());
    Step(0.1f);
    EXPECT_FALSE(Body("c0")->IsKinematic());
    EXPECT_GT(glm::length(Body("c0")->Velocity()), 0.1f);
    // At about 1.45 s, just before shrinking begins at 1.5 s, the scale must still be untouched.
    Step(0.9f);
    EXPECT_EQ(Any("c0")->transform.LocalScale(), vec3(1));
    // Close to the middle of the two-second shrink, so about half the scale is left.
    Step(1.0f);
    EXPECT_NEAR(Any("c0")->transform.LocalScale().x, 0.5f, 0.03f);
    Step(1.05f);
    EXPECT_FALSE(Any("c0")->ActiveSelf());
    // The second chunk stands 2 units away, inside the bomb's radius of 10, yet stays fixed: the
    // blast frees the chunks of its own area and not whatever is near.
    EXPECT_TRUE(Body("c1")->IsKinematic());

    // The last two areas are called without a frame between them. The wall reports its fall within
    // the third call and does not wait for the chunks to vanish.
    wall->DestroyCurrentArea();
    EXPECT_EQ(destroyed, 0);
    wall->DestroyCurrentArea();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(wall->IsDestroyed());
    EXPECT_EQ(markers(), "000");
    wall->SetCurAreaTarget(true);
    EXPECT_EQ(markers(), "000");
    // Down is down: no second blast of the last area, no second report.
    Step(4);
    wall->DestroyCurrentArea();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Any("c2")->ActiveSelf());
}

// Scales must belong to the current targets. Had the bomb kept those of its first list by
// position, c would shrink from a's scale of 2 and be at 1 halfway, and b from c's scale of 1 and
// be at 0.5.
TEST_F(DestructiblesTest, ABombGivenItsTargetsAfterItsStartShrinksEachFromItsOwnScale) {
    LoadSceneText(R"({ "objects": [ )" + Chunk("a", {0, 1, 0}, 2) + "," + Chunk("b", {1, 1, 0}, 0.5f) + "," +
                  Chunk("c", {2, 1, 0}, 1) + "," + BombJson(R"(, "targets": ["#a:RigidBody", "#c:RigidBody"])") + " ] }");
    auto* bomb = Any("Bomb")->GetComponent<game::Bomb>();
    // Lets the bomb start with its configured list before that list is replaced.
    Frame();
    bomb->SetTargets({Body("c"), Body("b")});
    bomb->Explode();
    Step(0.5f + 1.0f + 1.0f);  // half way through the shrink
    EXPECT_NEAR(Any("c")->transform.LocalScale().x, 0.5f, 0.03f);
    EXPECT_NEAR(Any("b")->transform.LocalScale().x, 0.25f, 0.02f);
    // Left out of the new list, this one must keep its scale and stay active to the end.
    EXPECT_EQ(Any("a")->transform.LocalScale(), vec3(2));
    Step(1.1f);
    EXPECT_FALSE(Any("b")->ActiveSelf());
    EXPECT_FALSE(Any("c")->ActiveSelf());
    EXPECT_TRUE(Any("a")->ActiveSelf());
}

}  // namespace
