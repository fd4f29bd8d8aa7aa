/*
 * Spawns small scenes whose mesh renderers carry deformer components, then checks the deformed
 * vertices against numbers worked out from the source mesh. SourceMesh() gives the untouched shape
 * and Mesh() the shape to draw; both keep the same vertex order, so index i names the same vertex
 * in each. Asking for Mesh() after a setter shows the new shape without a frame, while
 * MeshVersion() moves on once the copy is rebuilt.
 */
#include "engine/render/deformers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Owns the render system the spawned renderers draw through; each test gets a fresh one, dropped
// in TearDown while the fixture's world still exists.
class DeformersTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        render = std::make_unique<RenderSystem>(World(), MakeNullRenderBackend());
        render->SetViewport({320, 200});
    }
    void TearDown() override { render.reset(); }

    // A 0.2 x 2 x 0.2 box (its mesh runs from y = -1 to 1) with the given deformer components.
    SceneObject& Stalk(const std::string& deformer) {
        // The argument is pasted in after the renderer's trailing comma, so it must hold at least
        // one component object; several may be given, separated by commas, and their order becomes
        // the component order.
        SpawnText(R"({ "objects": [ { "name": "Stalk", "position": [0, 1, 0], "components": [
            { "type": "MeshRenderer", "mesh": "box", "size": [0.2, 2, 0.2] }, )" + deformer + R"( ] } ] })");
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        return *Find("Stalk");
    }

    // Where the top face's vertices (found in the undeformed mesh) went, on average.
    static vec3 TopCentre(const MeshData& source, const MeshData& drawn) {
        vec3 sum{0};
        int n = 0;
        // The pick goes by the source normal, since a bend of 90 degrees leaves the drawn top
        // facing sideways. It relies on both meshes having the same vertex order.
        for (size_t i = 0; i < source.vertices.size(); ++i)
            if (source.vertices[i].normal.y > 0.99f) {
                sum += drawn.vertices[i].position;
                ++n;
            }
        return n ? sum / float(n) : vec3(0);
    }

    std::unique_ptr<RenderSystem> render;
};

TEST_F(DeformersTest, ZeroParametersLeaveTheMeshAsItIs) {
    // Both deformers say where the effect goes but give it no strength: a direction without an
    // angle, a position with a size of 0.
    for (const char* deformer : {R"({ "type": "BendDeformer", "bendDirection": 120 })",
                                 R"({ "type": "HoseDeformer", "bulgeSize": 0, "bulgePosition": 0.3 })"}) {
        SCOPED_TRACE(deformer);
        SceneObject& stalk = Stalk(deformer);
        auto* r = stalk.GetComponent<MeshRenderer>();
        const MeshData* source = r->SourceMesh();
        const MeshData* drawn = r->Mesh();
        ASSERT_NE(drawn, source);  // the private copy
        ASSERT_EQ(drawn->vertices.size(), source->vertices.size());
        for (size_t i = 0; i < source->vertices.size(); ++i) {
            EXPECT_EQ(drawn->vertices[i].position, source->vertices[i].position);
            EXPECT_EQ(drawn->vertices[i].normal, source->vertices[i].normal);
        }
        EXPECT_EQ(drawn->indices, source->indices);
        // Find() goes by name, so the old stalk has to be gone at once, before the next turn
        // spawns another with the same name.
        World().DestroyImmediate(&stalk);
    }
}

TEST_F(DeformersTest, BendTurnsTheTopTowardTheDirectionAndKeepsTheBase) {
    struct Case {
        float angle, direction;
        vec3 toward;
    };
    // The direction d, in degrees, bends toward (-cos d, 0, sin d): 0 gives -x, 90 gives +z, 180
    // gives +x. A negative angle goes the opposite way, so -30 at 180 ends up toward -x.
    const Case cases[] = {
        {90, 90, {0, 0, 1}}, {90, 180, {1, 0, 0}}, {90, 0, {-1, 0, 0}}, {45, 270, {0, 0, -1}}, {-30, 180, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " direction " << c.direction);
        SceneObject& stalk = Stalk(R"({ "type": "BendDeformer" })");
        auto* bend = stalk.GetComponent<BendDeformer>();
        bend->SetBendAngle(c.angle);
        bend->SetBendDirection(c.direction);
        auto* r = stalk.GetComponent<MeshRenderer>();
        const MeshData& source = *r->SourceMesh();
        const MeshData& drawn = *r->Mesh();
        // The centre line keeps its length on an arc: the top lands at radius (1 - cos), height sin.
        const float a = glm::radians(std::abs(c.angle));
        // Arc length 2 divided by the angle: 90 degrees gives 2 / 1.5708 = 1.273, so the top ends
        // 1.273 to the side at y = -1 + 1.273 = 0.273. No case may use an angle of 0, which would
        // divide by zero.
        const float radius = 2.0f / a;
        const vec3 top = TopCentre(source, drawn);
        EXPECT_NEAR(glm::dot(top, c.toward), radius * (1 - std::cos(a)), 1e-3f);
        EXPECT_NEAR(top.y, -1.0f + radius * std::sin(a), 1e-3f);
        for (size_t i = 0; i < source.vertices.size(); ++i) {
            const Vertex& before = source.vertices[i];
            const Vertex& after = drawn.vertices[i];
            if (before.position.y < -0.999f) {
                EXPECT_EQ(after.position, before.position);  // the base stays
            }
            EXPECT_NEAR(glm::length(after.normal), 1.0f, 1e-4f);
            // The top face turns with the bend.
            if (before.normal.y > 0.99f) {
                EXPECT_NEAR(glm::dot(after.normal, c.toward), std::sin(a), 1e-3f);
                EXPECT_NEAR(after.normal.y, std::cos(a), 1e-3f);
            }
        }
        World().DestroyImmediate(&stalk);
    }
}

TEST_F(DeformersTest, BulgeSwellsTheHoseWhereItIs) {
    SceneObject& stalk = Stalk(R"({ "type": "HoseDeformer", "bulgeSize": 0.5, "bulgeWidth": 0.3 })");
    auto* hose = stalk.GetComponent<HoseDeformer>();
    auto* r = stalk.GetComponent<MeshRenderer>();
    // Radius around the centre line, by height (a box only has vertices at both ends).
    auto widthAt = [&](float y) {
        // Mesh() is fetched anew on each call, so the width follows the latest SetBulgePosition. A
        // height without vertices gives 0.
        float w = 0;
        for (const Vertex& v : r->Mesh()->vertices)
            if (std::abs(v.position.y - y) < 1e-4f) w = std::max(w, glm::length(vec2(v.position.x, v.position.z)));
        return w;
    };
    // The box corners sit at x and z of 0.1, hence sqrt(0.01 + 0.01) = 0.141 from the centre line.
    const float rest = std::sqrt(0.02f);
    struct Case {
        float position, low, high;
    };
    // Positions run from -1 at the base to 1 at the top. A size of 0.5 widens the end under the
    // bulge by half, 0.141 to 0.212; from the middle the bulge reaches neither end. A high of 0
    // marks the case just short of the top, where a lower bound is checked instead.
    const Case cases[] = {{-1, rest * 1.5f, rest}, {1, rest, rest * 1.5f}, {0, rest, rest}, {0.85f, rest, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        hose->SetBulgePosition(c.position);
        EXPECT_NEAR(widthAt(-1), c.low, 1e-4f);
        if (c.high > 0) {
            EXPECT_NEAR(widthAt(1), c.high, 1e-4f);
        } else {
            EXPECT_GT(widthAt(1), rest * 1.1f);
        }
    }
    hose->SetBulgePosition(7);
    EXPECT_EQ(hose->GetBulgePosition(), 1.0f);
}

TEST_F(DeformersTest, TheCopyIsRebuiltOnlyWhenAParameterChangedAndDrawnWithoutNewBuffers) {
    SceneObject& stalk = Stalk(R"({ "type": "BendDeformer", "bendAngle": 20, "bendDirection": 180 })");
    auto* bend = stalk.GetComponent<BendDeformer>();
    auto* r = stalk.GetComponent<MeshRenderer>();
    Frame();
    const uint32_t version = r->MeshVersion();
    const Vertex* buffer = r->Mesh()->vertices.data();
    // Taken by value, as the mesh behind Mesh() is rewritten in place when the angle changes. At
    // 20 degrees the top moves about 0.35 toward +x, at 40 about 0.67.
    const vec3 drawnTop = TopCentre(*r->SourceMesh(), *r->Mesh());
    EXPECT_GT(drawnTop.x, 0.1f);
    Frame();
    Frame();
    EXPECT_EQ(r->MeshVersion(), version);
    // A change waits for the next draw, then rebuilds once, in place.
    bend->SetBendAngle(40);
    EXPECT_EQ(r->MeshVersion(), version);
    Frame();
    EXPECT_EQ(r->MeshVersion(), version + 1);
    EXPECT_EQ(r->Mesh()->vertices.data(), buffer);
    EXPECT_GT(TopCentre(*r->SourceMesh(), *r->Mesh()).x, drawnTop.x);
    Frame();
    EXPECT_EQ(r->MeshVersion(), version + 1);
    // One backend mesh after two different shapes: the rebuilt vertices went into the existing
    // mesh.
    EXPECT_EQ(render->Backend().Stats().meshes, 1);
    // Switching the deformer off draws the mesh undeformed again.
    bend->SetEnabled(false);
    const MeshData& plain = *r->Mesh();
    for (size_t i = 0; i < plain.vertices.size(); ++i)
        EXPECT_EQ(plain.vertices[i].position, r->SourceMesh()->vertices[i].position);
    EXPECT_EQ(r->DeformerCount(), 0u);
}

TEST_F(DeformersTest, DeformersApplyInComponentOrderAndWithoutARendererWarnOnce) {
    SceneObject& stalk =
        Stalk(R"({ "type": "HoseDeformer", "bulgeSize": 1, "bulgePosition": 1 }, { "type": "BendDeformer", "bendAngle": 90, "bendDirection": 180 })");
    auto* r = stalk.GetComponent<MeshRenderer>();
    auto* hose = stalk.GetComponent<HoseDeformer>();
    auto* bend = stalk.GetComponent<BendDeformer>();
    ASSERT_EQ(r->DeformerCount(), 2u);
    // Re-enabling the first one keeps it first: swell, then bend.
    hose->SetEnabled(false);
    // Had enabling put the deformer at the end of the list, the order would now be bend, then
    // swell, and the height below would differ.
    hose->SetEnabled(true);
    const MeshData& drawn = *r->Mesh();
    float maxY = -1e9f;
    for (const Vertex& v : drawn.vertices) maxY = std::max(maxY, v.position.y);
    // The top, swollen to a half width of 0.2 and then turned on its side, reaches 0.2 above the
    // bent centre line's end; bent first, it would have been out of the bulge's reach.
    EXPECT_NEAR(maxY, -1.0f + 4.0f / glm::pi<float>() + 0.2f, 1e-3f);
    bend->SetBendAngle(0);
    maxY = -1e9f;
    for (const Vertex& v : r->Mesh()->vertices) maxY = std::max(maxY, v.position.y);
    EXPECT_NEAR(maxY, 1.0f, 1e-4f);

    auto roots = SpawnText(R"({ "objects": [ { "name": "Bare", "components": [ { "type": "BendDeformer" } ] } ] })");
    ASSERT_EQ(roots.size(), 1u);
    // Switching the object off and on enables the deformer again; the missing renderer must not be
    // reported a second time.
    roots[0]->SetActive(false);
    roots[0]->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace

namespace {

// Same render setup as above, but with a sphere, whose rings give the curve vertices to move
// between the two ends.
class CurveDeformerTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        render = std::make_unique<RenderSystem>(World(), MakeNullRenderBackend());
        render->SetViewport({320, 200});
    }
    void TearDown() override { render.reset(); }

    // A sphere of radius 1 (rings from y = -1 to 1) bent along Y, sideways along X.
    CurveDeformer& Ball(const std::string& fields = "") {
        // Extra fields follow the last property of the deformer, so a non-empty argument has to
        // start with a comma.
        SpawnText(R"({ "objects": [ { "name": "Ball", "components": [
            { "type": "MeshRenderer", "mesh": "sphere", "size": [2, 2, 2] },
            { "type": "CurveDeformer", "axis": "Y", "deviationDirection": [1, 0, 0] )" + fields + R"( } ] } ] })");
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        return *Find("Ball")->GetComponent<CurveDeformer>();
    }

    std::unique_ptr<RenderSystem> render;
};

TEST_F(CurveDeformerTest, VerticesMoveByTheCurveAtTheirPlaceAlongTheAxis) {
    CurveDeformer& bend = Ball();
    float lower = 0, upper = 0;
    ASSERT_TRUE(bend.GetAxisBounds(lower, upper));
    EXPECT_NEAR(lower, -1, 1e-5f);
    EXPECT_NEAR(upper, 1, 1e-5f);
    // Keys of value 0 at both ends hold the poles in place, and the middle key pushes the equator
    // out by 0.3.
    bend.SetKey(0, 0, 0, 0, 0);
    bend.SetKey(1, 0.5f, 0.3f, 0, 0);
    bend.SetKey(2, 1, 0, 0, 0);
    auto* r = bend.sceneObject.GetComponent<MeshRenderer>();
    const MeshData& source = *r->SourceMesh();
    const MeshData& drawn = *r->Mesh();
    int equator = 0;
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        const vec3 before = source.vertices[i].position;
        const vec3 after = drawn.vertices[i].position;
        // Place along the axis, scaled to 0..1 by the bounds -1 and 1: the lower pole gives 0, the
        // equator 0.5.
        const float t = (before.y + 1) / 2;
        SCOPED_TRACE(testing::Message() << "t " << t);
        EXPECT_NEAR(after.x - before.x, bend.Evaluate(t), 1e-5f);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.z, before.z);
        if (std::abs(before.y) < 1e-4f) {
            ++equator;
            EXPECT_NEAR(after.x - before.x, 0.3f, 1e-5f);
        }
        if (std::abs(std::abs(before.y) - 1) < 1e-4f) {
            EXPECT_EQ(after, before);  // the poles stay
        }
        EXPECT_NEAR(glm::length(drawn.vertices[i].normal), 1.0f, 1e-4f);
    }
    EXPECT_GT(equator, 0);
    // Halfway up the rising side the slope tilts the surface's normals against the bend.
    EXPECT_GT(bend.Slope(0.25f), 0.0f);
    EXPECT_LT(bend.Slope(0.75f), 0.0f);
    EXPECT_EQ(bend.Slope(0.5f), 0.0f);
}

TEST_F(CurveDeformerTest, TheBendIsHeldWithinTheMaximumDeviation) {
    CurveDeformer& bend = Ball(R"(, "maxDeviation": 10)");
    // Evaluate() returns the raw curve, -2 here, while OffsetAt() returns what the vertices really
    // move by, held at -0.1. The sphere's leftmost point thus goes from -1 to -1.1.
    bend.SetKey(1, 0.5f, -2.0f, 0, 0);
    EXPECT_EQ(bend.Evaluate(0.5f), -2.0f);
    EXPECT_NEAR(bend.OffsetAt(0.5f), -0.1f, 1e-6f);
    auto* r = bend.sceneObject.GetComponent<MeshRenderer>();
    float leftmost = 0;
    for (const Vertex& v : r->Mesh()->vertices) leftmost = std::min(leftmost, v.position.x);
    EXPECT_NEAR(leftmost, -1.1f, 1e-3f);
}

TEST_F(CurveDeformerTest, KeysThatAreNotNumbersBendNothingAndWarnOnce) {
    CurveDeformer& bend = Ball();
    const float nan = std::nanf("");
    // Both calls carry a value that is not a finite number; the second must stay silent, and key 1
    // must read 0 afterwards so that no NaN reaches the vertices.
    bend.SetKey(1, 0.5f, nan, nan, std::numeric_limits<float>::infinity());
    bend.SetKey(1, 0.5f, nan, 0, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(bend.Key(1).value, 0.0f);
    auto* r = bend.sceneObject.GetComponent<MeshRenderer>();
    for (size_t i = 0; i < r->Mesh()->vertices.size(); ++i)
        EXPECT_EQ(r->Mesh()->vertices[i].position, r->SourceMesh()->vertices[i].position);
}

TEST_F(CurveDeformerTest, NewKeysRebuildTheCopyInPlaceOncePerChange) {
    CurveDeformer& bend = Ball();
    auto* r = bend.sceneObject.GetComponent<MeshRenderer>();
    Frame();
    const uint32_t version = r->MeshVersion();
    const Vertex* buffer = r->Mesh()->vertices.data();
    bend.SetKey(1, 0.5f, 0, 0, 0);  // what it already was
    Frame();
    EXPECT_EQ(r->MeshVersion(), version);
    // One change followed by two frames: the first rebuilds, the second finds nothing to do, so
    // the version goes up by 1.
    bend.SetKey(1, 0.4f, 0.2f, 0, 0);
    Frame();
    Frame();
    EXPECT_EQ(r->MeshVersion(), version + 1);
    EXPECT_EQ(r->Mesh()->vertices.data(), buffer);
}

}  // namespace
