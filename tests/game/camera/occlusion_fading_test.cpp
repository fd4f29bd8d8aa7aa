#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "game/camera/camera_collision_fader.h"
#include "game/camera/fadeble_object.h"
#include "tests/game/player/player_fixture.h"

using engine::vec3;

namespace {

float AlphaOf(engine::SceneObject* o) {
    return o->GetComponent<engine::MeshRenderer>()->EffectiveColor().a;
}

// A building of three coloured parts, one collider on its body, and a plain rock beside it.
const char* kBuilding = R"(
  { "id": "mill", "name": "Mill", "position": [0, 0, -5], "components": [
      { "type": "FadebleObject", "minAlpha": 0.2, "fadeOutDuration": 0.5, "fadeInDuration": 1.0 } ] },
  { "id": "body", "name": "Mill Body", "parent": "mill", "layer": "Props", "position": [0, 2.5, 0], "components": [
      { "type": "MeshRenderer", "color": "#c08040" }, { "type": "BoxCollider", "size": [4, 5, 1] } ] },
  { "name": "Mill Roof", "parent": "mill", "position": [0, 5.5, 0], "components": [ { "type": "MeshRenderer", "color": "#a03020" } ] },
  { "name": "Mill Door", "parent": "mill", "position": [0, 1, -0.6], "components": [ { "type": "MeshRenderer", "color": "#402010" } ] },
  { "name": "Rock", "layer": "Props", "position": [0, 3, -7], "components": [
      { "type": "MeshRenderer", "color": "#808080" }, { "type": "BoxCollider", "size": [2, 2, 1] } ] })";

class OcclusionFadingTest : public testsupport::PlayerWorldTest {
protected:
    void Load() {
        LoadLevel(kBuilding, {0, 1.1f, 0}, "LevelCamera");
        mill = Find("Mill")->GetComponent<game::FadebleObject>();
        parts = {Find("Mill Body"), Find("Mill Roof"), Find("Mill Door")};
    }
    game::FadebleObject* mill = nullptr;
    std::vector<engine::SceneObject*> parts;
};

TEST_F(OcclusionFadingTest, AFadeTurningRoundMidWayGoesBackFromTheOpacityReached) {
    Load();
    const engine::Color body = parts[0]->GetComponent<engine::MeshRenderer>()->EffectiveColor();
    mill->FadeObjects(true);
    mill->FadeObjects(true);  // a second enter changes nothing
    Step(0.25f);
    for (engine::SceneObject* p : parts) EXPECT_NEAR(AlphaOf(p), 0.6f, 0.03f) << p->name;
    // Leaves within the fade: back to opaque from where it got to, over the fade-in time.
    mill->FadeObjects(false);
    float last = AlphaOf(parts[0]);
    for (int frame = 0; frame < 70; ++frame) {
        Frame();
        const float now = AlphaOf(parts[0]);
        EXPECT_GE(now, last);
        EXPECT_LT(now - last, 0.02f);  // no jump: 0.4 over a second is 0.007 a frame
        for (engine::SceneObject* p : parts) EXPECT_FLOAT_EQ(AlphaOf(p), now) << p->name;
        last = now;
    }
    Step(0.2f);
    for (engine::SceneObject* p : parts) EXPECT_FLOAT_EQ(AlphaOf(p), 1.0f) << p->name;
    // Only the opacity ever changed, never the colour.
    const engine::Color after = parts[0]->GetComponent<engine::MeshRenderer>()->EffectiveColor();
    EXPECT_FLOAT_EQ(after.r, body.r);
    EXPECT_FLOAT_EQ(after.g, body.g);
    EXPECT_FLOAT_EQ(after.b, body.b);
}

TEST_F(OcclusionFadingTest, SceneryBetweenTheCameraAndThePlayerTurnsSeeThroughAndBack) {
    Load();
    Step(1.5f);  // the follow camera settles behind the player, the mill between them
    EXPECT_TRUE(mill->IsFaded());
    for (engine::SceneObject* p : parts) EXPECT_NEAR(AlphaOf(p), 0.2f, 0.001f) << p->name;
    // A rock without a fadeble object is in the way too, and stays as it is.
    EXPECT_FLOAT_EQ(AlphaOf(Find("Rock")), 1.0f);
    const auto* fader = Find("Occlusion Volume")->GetComponent<game::CameraCollisionFader>();
    ASSERT_EQ(fader->FadedObjects().size(), 1u);
    EXPECT_EQ(fader->FadedObjects()[0].object.Get(), mill);

    // The player walks out from behind it: the mill comes back.
    body->Teleport(vec3(8, 1.1f, 0), engine::kIdentityRotation);
    Step(3);
    EXPECT_FALSE(mill->IsFaded());
    EXPECT_TRUE(fader->FadedObjects().empty());
    for (engine::SceneObject* p : parts) EXPECT_FLOAT_EQ(AlphaOf(p), 1.0f) << p->name;
}

TEST_F(OcclusionFadingTest, SceneryHiddenWhileFadedComesBackSolid) {
    Load();
    Step(1.5f);
    ASSERT_TRUE(mill->IsFaded());
    engine::SceneObject* building = Find("Mill");
    building->SetActive(false);
    Step(0.2f);
    building->SetActive(true);
    EXPECT_FLOAT_EQ(AlphaOf(parts[0]), 1.0f);
    Step(0.2f);  // still in the way: the volume reports it anew
    EXPECT_TRUE(mill->IsFaded());
}

}  // namespace
