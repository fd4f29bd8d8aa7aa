/*
 * Checks how scene components become a RenderFrame, using a real RenderSystem on the null backend.
 * Most tests load or build objects in the fixture's world, run Frame or Step, and then read
 * LastFrame or the backend's Stats. LastFrame changes with the next Frame, so a value needed for
 * comparison is copied out first. The material and camera tests question the components directly,
 * without running a frame.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "tests/support/world_fixture.h"

using namespace engine;

class RenderComponentsTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        render = std::make_unique<RenderSystem>(World(), MakeNullRenderBackend());
        // The camera test depends on this size: its screen centre of (640, 360) is half of it.
        render->SetViewport({1280, 720});
        // The alpha of 0.5 is what sends renderers with this material to the transparent list.
        WriteAsset("data/materials/glass.json",
                   R"({ "type": "Material", "color": [0.6, 0.8, 1.0, 0.5], "emission": "#102030" })");
    }
    // The render system was built on the fixture's world, so it goes first, during teardown, and
    // not later with the fixture's members.
    void TearDown() override { render.reset(); }
    std::unique_ptr<RenderSystem> render;
};

TEST_F(RenderComponentsTest, TheFrameGathersCameraLightsOpaqueTransparentAndParticles) {
    LoadSceneText(R"({ "objects": [
        { "name": "Camera", "position": [0, 3, -8], "rotation": [15, 0, 0],
          "components": [ { "type": "Camera", "fieldOfView": 50 } ] },
        { "name": "Sun", "rotation": [50, 30, 0],
          "components": [ { "type": "Light", "lightType": "Directional", "shadows": true } ] },
        { "name": "Box", "components": [ { "type": "MeshRenderer", "mesh": "box", "color": "#cc6633" } ] },
        { "name": "Glass", "position": [0, 1, -2],
          "components": [ { "type": "MeshRenderer", "mesh": "sphere", "material": "@data/materials/glass.json" } ] },
        { "name": "Sparks", "components": [ { "type": "ParticleSystem", "emissionRate": 0, "looping": false,
            "bursts": [ { "time": 0, "count": 25 } ] } ] },
        { "name": "Hidden", "active": false, "components": [ { "type": "MeshRenderer" } ] }
    ] })");
    // The streamed text is evaluated only when the assertion fails, so Lines()[0] is not touched
    // while the log has no errors.
    ASSERT_EQ(log.Count(LogLevel::Error), 0) << log.Lines()[0].text;
    Frame();
    const RenderFrame& f = render->LastFrame();
    // Box alone: Glass is sorted out by its alpha, and Hidden is left out because its object is
    // inactive.
    EXPECT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.transparent.size(), 1u);
    EXPECT_EQ(f.directionalLights.size(), 1u);
    EXPECT_TRUE(f.directionalLights[0].castsShadows);
    // With an emission rate of 0 the particles can come only from the burst at time 0, which has
    // to fire within the first frame.
    EXPECT_EQ(f.particles.size(), 25u);
    EXPECT_NEAR(f.transparent[0].baseColor.w, 0.5f, 1e-5f);
    // The hex channel cc is 204, and 204 / 255 is 0.8.
    EXPECT_NEAR(f.opaque[0].baseColor.x, 0.8f, 1e-5f);
    EXPECT_EQ(render->Backend().Stats().frames, 1);
    // Disabling a renderer takes it out of the next frame.
    Find("Box")->GetComponent<MeshRenderer>()->SetEnabled(false);
    Frame();
    EXPECT_TRUE(render->LastFrame().opaque.empty());
}

TEST_F(RenderComponentsTest, WritingAMaterialMakesARendererCopyFirst) {
    LoadSceneText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "MeshRenderer", "material": "@data/materials/glass.json" } ] },
        { "name": "B", "components": [ { "type": "MeshRenderer", "material": "@data/materials/glass.json" } ] }
    ] })");
    auto* a = Find("A")->GetComponent<MeshRenderer>();
    auto* b = Find("B")->GetComponent<MeshRenderer>();
    // Both renderers start out with the same material object, not two equal ones; otherwise the
    // later checks on B would prove nothing.
    ASSERT_EQ(a->SharedMaterial(), b->SharedMaterial());
    // GetMaterial is the writing path: the first call gives A a copy of its own, and later calls
    // have to return that same copy, or the colour and the float set here would be lost.
    a->GetMaterial().SetColor("color", Color{1, 0, 0, 1});
    a->GetMaterial().SetFloat("_Fade", 0.25f);
    EXPECT_EQ(a->EffectiveColor(), (Color{1, 0, 0, 1}));
    // The new colour has alpha 1, so A turns opaque while B still reads 0.5 from the shared
    // material.
    EXPECT_FALSE(a->IsTransparent());
    EXPECT_TRUE(b->IsTransparent());
    EXPECT_NEAR(b->SharedMaterial()->color.a, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(a->GetMaterial().GetFloat("_Fade"), 0.25f);
}

TEST_F(RenderComponentsTest, ScreenPointsAndRaysAgree) {
    auto& o = World().CreateObject("Cam");
    o.transform.SetPosition({1, 2, -10});
    o.transform.SetEulerAngles({10, 20, 0});
    auto* cam = o.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), cam);
    const vec3 world{3, 1, 5};
    // The projection and its inverse are tested against each other: the point goes to the screen,
    // and a ray through that pixel has to pass through the point again. The camera is both moved
    // and turned, so an error in either part shows up.
    const vec3 screen = cam->WorldToScreenPoint(world);
    // z is positive for a point in front of the camera; x and y alone could not tell it from one
    // behind.
    EXPECT_GT(screen.z, 0);
    const Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
    // The distance is measured from the ray's own origin, so the check holds wherever along the
    // view line the ray starts.
    const vec3 back = ray.GetPoint(glm::length(world - ray.origin));
    EXPECT_LT(glm::length(back - world), 1e-2f);
    // The centre of the screen looks along the camera's forward.
    const Ray centre = cam->ScreenPointToRay({640, 360});
    // A dot product of 0.9999 allows less than one degree between the two directions.
    EXPECT_GT(glm::dot(centre.direction, o.transform.Forward()), 0.9999f);
}

TEST_F(RenderComponentsTest, ParticleSystemsPlayBurstStopAndReportPlaying) {
    auto& o = World().CreateObject("P");
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->emissionRate = 0;
    // Equal ends of the range fix the lifetime at 0.3 s, which makes the particle counts below
    // predictable.
    ps->startLifetime = {0.3f, 0.3f};
    ps->bursts = {{0, 10}};
    ps->Play();
    Frame();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 10);
    // 0.6 s outlasts both the 0.5 s duration and the 0.3 s lifetime, so the system has finished
    // and the burst has died out.
    Step(0.6f);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->looping = true;
    ps->emissionRate = 100;
    ps->Play();
    Step(0.2f);
    // The burst of 10 is still configured, so a count above 10 shows that the rate emits too: 100
    // a second for 0.2 s adds about 20, all younger than their 0.3 s lifetime.
    EXPECT_GT(ps->ParticleCount(), 10);
    // A plain Stop ends emission but lets living particles finish, so the system is alive without
    // playing.
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    ps->Play();
    // This mode also removes the living particles at once, with no frame in between.
    ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->SetStartLifetime(2);
    EXPECT_FLOAT_EQ(ps->StartLifetime(), 2);
}

// Same-shaped primitives of any size draw one unit mesh, scaled; round ones get coarser as they
// get smaller on screen; shapes that do not scale that way keep meshes of their own.
TEST_F(RenderComponentsTest, SameShapesShareAUnitMeshInDetailLevelsBySizeOnScreen) {
    LoadSceneText(R"({ "objects": [
        { "name": "Camera", "position": [0, 0, -10], "components": [ { "type": "Camera", "fieldOfView": 50 } ] },
        { "name": "Near", "components": [ { "type": "MeshRenderer", "mesh": "sphere", "size": [4, 4, 4] } ] },
        { "name": "Near Too", "position": [2, 0, 0], "components": [ { "type": "MeshRenderer", "mesh": "sphere", "size": [4.5, 4.5, 4.5] } ] },
        { "name": "Far", "position": [0, 0, 150], "components": [ { "type": "MeshRenderer", "mesh": "sphere", "size": [1, 1, 1] } ] },
        { "name": "Box A", "components": [ { "type": "MeshRenderer", "mesh": "box", "size": [1, 2, 3] } ] },
        { "name": "Box B", "components": [ { "type": "MeshRenderer", "mesh": "box", "size": [5, 1, 1] } ] },
        { "name": "Flat", "components": [ { "type": "MeshRenderer", "mesh": "box", "size": [5, 0, 1] } ] },
        { "name": "Pill", "components": [ { "type": "MeshRenderer", "mesh": "capsule", "size": [1, 3, 1] } ] }
    ] })");
    Frame();
    const RenderFrame& f = render->LastFrame();
    // The indices below rely on the frame listing renderers in scene order: 0 Near, 1 Near Too, 2
    // Far, 3 Box A, 4 Box B, 5 Flat, 6 Pill.
    ASSERT_EQ(f.opaque.size(), 7u);
    auto item = [&](size_t i) { return f.opaque[i]; };
    EXPECT_EQ(item(0).mesh, item(1).mesh);
    // Far is 1 across at 160 from the camera, against 4 across at 10 for Near, so it falls into a
    // coarser level.
    EXPECT_NE(item(0).mesh, item(2).mesh);
    EXPECT_EQ(item(3).mesh, item(4).mesh);
    EXPECT_NE(item(3).mesh, item(5).mesh);  // too thin to scale a unit box to
    EXPECT_NE(item(6).mesh, item(3).mesh);
    // The scale lives in the model matrix: the unit sphere is a metre across.
    EXPECT_NEAR(glm::length(glm::vec3(item(1).model[0])), 4.5f, 1e-4f);
    // A column of the model matrix is one scaled axis, and its length is the size along it: Box B,
    // sized [5, 1, 1], gives 5 for column 0 and 1 for column 1.
    EXPECT_NEAR(glm::length(glm::vec3(item(4).model[0])), 5.0f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec3(item(4).model[1])), 1.0f, 1e-4f);
    // Shadows draw one steady level whatever the camera sees.
    EXPECT_TRUE(item(0).shadowMesh);
    EXPECT_EQ(item(0).shadowMesh, item(2).shadowMesh);
    // Taken as plain values, since the next Frame replaces both the stats and the frame they come
    // from.
    const int64_t before = render->Backend().Stats().triangles;
    const MeshHandle farMesh = item(2).mesh;
    // Now 10 from the camera instead of 160, the same sphere looks 16 times larger and has to
    // switch to a finer mesh, which raises the triangle count.
    Find("Far")->transform.SetPosition({0, 0, 0});
    Frame();
    EXPECT_NE(render->LastFrame().opaque[2].mesh, farMesh);
    EXPECT_GT(render->Backend().Stats().triangles, before);
}

TEST_F(RenderComponentsTest, ARendererThatStaysPutIsDrawnStationaryAndOneThatMovesIsNot) {
    LoadSceneText(R"({ "objects": [
        { "name": "Rock", "components": [ { "type": "MeshRenderer", "mesh": "sphere" } ] },
        { "name": "Ball", "components": [ { "type": "MeshRenderer", "mesh": "sphere" } ] }
    ] })");
    // The bound is inclusive, so this runs kStillFrames + 1 frames. Ball moves 0.01 between
    // frames, enough to keep it from counting as still.
    for (uint32_t i = 0; i <= RenderSystem::kStillFrames; ++i) {
        Find("Ball")->transform.SetPosition({0, 0.01f * static_cast<float>(i), 0});
        Frame();
    }
    EXPECT_TRUE(render->LastFrame().opaque[0].stationary);
    EXPECT_FALSE(render->LastFrame().opaque[1].stationary);
    // A new colour is not a move; a new shape is.
    Find("Rock")->GetComponent<MeshRenderer>()->SetColor({1, 0, 0, 1});
    Frame();
    EXPECT_TRUE(render->LastFrame().opaque[0].stationary);
    Find("Rock")->GetComponent<MeshRenderer>()->mesh = "box";
    Frame();
    EXPECT_FALSE(render->LastFrame().opaque[0].stationary);
}
