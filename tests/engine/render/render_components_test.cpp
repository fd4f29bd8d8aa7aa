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
        render->SetViewport({1280, 720});
        WriteAsset("data/materials/glass.json",
                   R"({ "type": "Material", "color": [0.6, 0.8, 1.0, 0.5], "emission": "#102030" })");
    }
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
    ASSERT_EQ(log.Count(LogLevel::Error), 0) << log.Lines()[0].text;
    Frame();
    const RenderFrame& f = render->LastFrame();
    EXPECT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.transparent.size(), 1u);
    EXPECT_EQ(f.directionalLights.size(), 1u);
    EXPECT_TRUE(f.directionalLights[0].castsShadows);
    EXPECT_EQ(f.particles.size(), 25u);
    EXPECT_NEAR(f.transparent[0].baseColor.w, 0.5f, 1e-5f);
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
    ASSERT_EQ(a->SharedMaterial(), b->SharedMaterial());
    a->GetMaterial().SetColor("color", Color{1, 0, 0, 1});
    a->GetMaterial().SetFloat("_Fade", 0.25f);
    EXPECT_EQ(a->EffectiveColor(), (Color{1, 0, 0, 1}));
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
    const vec3 screen = cam->WorldToScreenPoint(world);
    EXPECT_GT(screen.z, 0);
    const Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
    const vec3 back = ray.GetPoint(glm::length(world - ray.origin));
    EXPECT_LT(glm::length(back - world), 1e-2f);
    // The centre of the screen looks along the camera's forward.
    const Ray centre = cam->ScreenPointToRay({640, 360});
    EXPECT_GT(glm::dot(centre.direction, o.transform.Forward()), 0.9999f);
}

TEST_F(RenderComponentsTest, ParticleSystemsPlayBurstStopAndReportPlaying) {
    auto& o = World().CreateObject("P");
    auto* ps = o.AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->emissionRate = 0;
    ps->startLifetime = {0.3f, 0.3f};
    ps->bursts = {{0, 10}};
    ps->Play();
    Frame();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 10);
    Step(0.6f);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->looping = true;
    ps->emissionRate = 100;
    ps->Play();
    Step(0.2f);
    EXPECT_GT(ps->ParticleCount(), 10);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    ps->Play();
    ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->SetStartLifetime(2);
    EXPECT_FLOAT_EQ(ps->StartLifetime(), 2);
}
