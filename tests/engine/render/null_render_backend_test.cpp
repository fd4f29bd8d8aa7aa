/*
 * Feeds hand-built frames to the null render backend and checks the counters and pixels it
 * reports. Mesh handles come from the backend, go into a RenderFrame, and Render turns that frame
 * into the numbers Stats returns. The draw counts describe the latest Render call, while the mesh
 * and texture totals follow the create and destroy calls.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/render_backend.h"

namespace engine {
namespace {

TEST(NullRenderBackend, CountsWhatAFrameWouldDraw) {
    auto backend = MakeNullRenderBackend();
    const MeshHandle box = backend->CreateMesh(MakeBox({1, 1, 1}));      // 12 triangles
    // Two divisions a side make 2 x 2 cells of two triangles, hence 8.
    const MeshHandle plane = backend->CreateMesh(MakePlane({1, 1}, 2));  // 8 triangles
    ASSERT_TRUE(box);
    ASSERT_TRUE(plane);
    EXPECT_NE(box, plane);
    EXPECT_EQ(backend->Stats().meshes, 2);

    RenderFrame frame;
    frame.viewport = {64, 32};
    frame.clearColor = {1.0f, 0.5f, 0.0f, 1.0f};
    frame.directionalLights.push_back({{0, -1, 0}, {1, 1, 1}, 1.0f, true});
    frame.opaque.push_back({box});
    frame.opaque.push_back({plane, glm::mat4(1.0f), glm::vec4(1.0f), glm::vec3(0.0f), {}, false});
    frame.transparent.push_back({box});
    frame.particles.resize(5);
    frame.particleBatches.push_back({0, 5});
    frame.particleBatches.push_back({3, 10});  // clipped to the two sprites that exist
    frame.ui.AddQuad({0, 0, 10, 10}, glm::vec4(1.0f));
    frame.ui.AddQuad({0, 0, 10, 10}, glm::vec4(1.0f));  // same texture: one batch
    backend->Render(frame);

    const RenderStats& s = backend->Stats();
    // Three mesh draws, two particle batches and one merged UI batch.
    EXPECT_EQ(s.drawCalls, 3 + 2 + 1);
    EXPECT_EQ(s.shadowDrawCalls, 1);
    EXPECT_EQ(s.particles, 7);
    // A sprite or a quad counts as two triangles: 32 from the meshes, 14 from 7 sprites and 4 from
    // two quads make 50.
    EXPECT_EQ(s.triangles, 12 + 8 + 12 + 2 * 7 + 4);
    EXPECT_EQ(s.uiVertices, 12);

    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(backend->ReadPixels(pixels, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    EXPECT_EQ(pixels[0], 255);
    // 0.5 * 255 is 127.5, so the backend has to round to 128; truncating would give 127.
    EXPECT_EQ(pixels[1], 128);
    // Second from the end is the blue byte of the last pixel, which shows the clear colour reached
    // the end of the buffer.
    EXPECT_EQ(pixels[pixels.size() - 2], 0);
}

TEST(NullRenderBackend, RejectsBadMeshesAndSkipsDestroyedOnes) {
    auto backend = MakeNullRenderBackend();
    MeshData broken = MakeBox({1, 1, 1});
    // An index past the last vertex of the box.
    broken.indices.back() = 999;
    MeshData ragged = MakeBox({1, 1, 1});
    // 12 triangles need 36 indices; 35 no longer divide into threes.
    ragged.indices.pop_back();
    {
        LogCapture log;
        EXPECT_FALSE(backend->CreateMesh(broken));
        EXPECT_FALSE(backend->CreateMesh(ragged));
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
    }

    const MeshHandle mesh = backend->CreateMesh(MakePlane({1, 1}, 1));
    RenderFrame frame;
    frame.opaque.push_back({mesh});
    {
        LogCapture log;
        backend->UpdateMesh(mesh, broken);  // keeps the plane
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    backend->Render(frame);
    EXPECT_EQ(backend->Stats().triangles, 2);
    backend->UpdateMesh(mesh, MakeBox({1, 1, 1}));
    backend->Render(frame);
    EXPECT_EQ(backend->Stats().triangles, 12);

    backend->DestroyMesh(mesh);
    EXPECT_EQ(backend->Stats().meshes, 0);
    LogCapture log;
    backend->Render(frame);
    backend->Render(frame);
    EXPECT_EQ(backend->Stats().drawCalls, 0);
    // Two renders still report one skip, because the draw counters start again with each Render.
    EXPECT_EQ(backend->Stats().skippedDraws, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);  // once per missing mesh, not every frame

    EXPECT_FALSE(backend->CreateTexture(0, 4, nullptr, false));
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const TextureHandle texture = backend->CreateTexture(1, 1, pixel, true);
    EXPECT_TRUE(texture);
    EXPECT_EQ(backend->Stats().textures, 1);
    backend->DestroyTexture(texture);
    EXPECT_EQ(backend->Stats().textures, 0);
}

}  // namespace
}  // namespace engine
