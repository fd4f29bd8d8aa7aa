/*
 * Checks the camera matrices and the UI draw list as plain data, with no backend or world. The
 * camera test projects known points through three ways of building a camera and expects them to
 * agree on axes and depth. The draw list test adds quads and triangles, then reads back the
 * batches and vertices they produced.
 */
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/render_frame.h"

namespace engine {
namespace {

// Applies view, then projection, then divides by w. An orthographic camera leaves w at 1, so the
// same helper serves both kinds.
glm::vec3 Ndc(const RenderCamera& camera, glm::vec3 world) {
    glm::vec4 clip = camera.projection * camera.view * glm::vec4(world, 1.0f);
    return glm::vec3(clip) / clip.w;
}

TEST(RenderFrameCamera, CamerasFollowTheLeftHandedAxes) {
    // Standing at -Z looking along +Z: +X is right, +Y is up, nearer is smaller depth.
    const glm::vec3 eye(0, 0, -10);
    // The identity rotation looks along +Z, so from this eye all three cameras face the origin and
    // must pass the same checks.
    const RenderCamera cameras[] = {
        RenderCamera::LookingAt(eye, {0, 0, 0}, 60.0f, 1.5f, 0.1f, 100.0f),
        RenderCamera::Perspective(eye, glm::quat(1, 0, 0, 0), 60.0f, 1.5f, 0.1f, 100.0f),
        RenderCamera::Orthographic(eye, glm::quat(1, 0, 0, 0), 8.0f, 1.5f, 0.1f, 100.0f),
    };
    for (const RenderCamera& camera : cameras) {
        EXPECT_NEAR(glm::length(glm::vec2(Ndc(camera, {0, 0, 0}))), 0.0f, 1e-5f);
        EXPECT_GT(Ndc(camera, {1, 0, 0}).x, 0.0f);
        EXPECT_GT(Ndc(camera, {0, 1, 0}).y, 0.0f);
        EXPECT_LT(Ndc(camera, {0, 0, -5}).z, Ndc(camera, {0, 0, 5}).z);
        // Depth runs from -1 to 1: the near plane lies at -10 + 0.1 = -9.9 and the far plane at
        // -10 + 100 = 90.
        EXPECT_NEAR(Ndc(camera, {0, 0, -9.9f}).z, -1.0f, 1e-4f);
        EXPECT_NEAR(Ndc(camera, {0, 0, 90}).z, 1.0f, 1e-4f);
    }
    // A view height of 8 reaches 4 above the axis, so y = 4 lands on the top edge whatever its
    // depth.
    EXPECT_NEAR(Ndc(cameras[2], {0, 4, 3}).y, 1.0f, 1e-5f);
    // Turning 90 degrees about +Y faces +X: what was on the right is now ahead.
    const RenderCamera turned = RenderCamera::Perspective(
        {0, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 60.0f, 1.0f, 0.1f, 100.0f);
    EXPECT_NEAR(glm::length(glm::vec2(Ndc(turned, {5, 0, 0}))), 0.0f, 1e-5f);
    // Facing +X, the camera has -Z on its right.
    EXPECT_GT(Ndc(turned, {5, 0, -1}).x, 0.0f);
}

TEST(RenderFrameUi, DrawListKeepsOrderAndMergesOnlyNeighboursOfOneTexture) {
    UiDrawList list;
    const TextureHandle icon{7};
    list.AddQuad({0, 0, 10, 20}, glm::vec4(1.0f));
    list.AddQuad({5, 5, 10, 10}, glm::vec4(0.5f));
    list.AddQuad({0, 0, 4, 4}, glm::vec4(1.0f), icon, {0.25f, 0.5f, 0.75f, 1.0f});
    const UiVertex tri[3] = {{{0, 0}}, {{1, 0}}, {{0, 1}}};
    // Untextured like the first two quads, but the icon quad lies between; joining that earlier
    // batch would draw the triangle beneath the icon.
    list.AddTriangles({}, tri);
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[0].vertexCount, 12u);
    EXPECT_EQ(list.batches[1].texture, icon);
    EXPECT_EQ(list.batches[1].firstVertex, 12u);
    // Two quads of 6 vertices, then one more, put the triangle at 18; its 3 vertices bring the
    // total to 21.
    EXPECT_EQ(list.batches[2].firstVertex, 18u);
    EXPECT_EQ(list.vertices.size(), 21u);
    // Bottom-left corner first, with the bottom of the uv rect.
    EXPECT_EQ(list.vertices[12].uv, glm::vec2(0.25f, 0.5f));
    // The third vertex of a quad is the corner opposite the first.
    EXPECT_EQ(list.vertices[14].position, glm::vec2(4, 4));
    EXPECT_EQ(list.vertices[14].uv, glm::vec2(0.75f, 1.0f));
    list.Clear();
    EXPECT_TRUE(list.vertices.empty() && list.batches.empty());
}

}  // namespace
}  // namespace engine
