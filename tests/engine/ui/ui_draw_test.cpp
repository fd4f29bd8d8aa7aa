/*
 * Checks UI drawing at two levels: the triangles a partly filled image produces, and the draw list
 * built for a small canvas. The first test works in the image's own unit square, measuring the
 * shape with Area and probing it with Covers. The second lays out images, alpha groups and a
 * label, builds the list through a null render backend, and checks batches, positions, colours and
 * logged errors. The fixture supplies the world, the ui object, the assets folder and the log
 * capture.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/scene_object.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::UIFillMethod;
using engine::vec2;

namespace {
// Adds half the absolute cross product of each triangle's edges, so winding does not matter:
// (0,0), (1,0), (0,1) gives 0.5. Overlapping triangles count twice, which would push the sum above
// the filled fraction.
float Area(const std::vector<vec2>& tris) {
    float area = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const vec2 a = tris[i + 1] - tris[i], b = tris[i + 2] - tris[i];
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}
bool Covers(const std::vector<vec2>& tris, vec2 p) {
    auto side = [](vec2 a, vec2 b, vec2 q) { return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x); };
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const float d1 = side(tris[i], tris[i + 1], p), d2 = side(tris[i + 1], tris[i + 2], p),
                    d3 = side(tris[i + 2], tris[i], p);
        // A point is outside when it lies to the left of one edge and to the right of another.
        // Testing for mixed signs accepts either winding, and a point exactly on an edge counts as
        // covered.
        if (!((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0))) return true;
    }
    return false;
}
}  // namespace

class UIDrawTest : public testsupport::UITest {};

TEST_F(UIDrawTest, FilledImagesDrawTheFilledFractionFromTheirOrigin) {
    engine::SceneObject& o = World().CreateObject("Bar");
    auto* image = o.AddComponent<engine::UIImage>();
    image->imageType = engine::UIImageType::Filled;
    struct Case {
        UIFillMethod method;
        int origin;
        bool clockwise;
        float amount;
        vec2 inside, outside;
    };
    // With y pointing up, horizontal 0.3 from origin 0 covers x from 0 to 0.3, and from origin 1
    // it covers 0.7 to 1. Vertical 0.6 from origin 1 covers y from 0.4 to 1. A full image leaves
    // no uncovered point, so the last case probes outside the square.
    const Case cases[] = {
        {UIFillMethod::Horizontal, 0, true, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
        {UIFillMethod::Horizontal, 1, true, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
        {UIFillMethod::Vertical, 1, true, 0.6f, {0.5f, 0.5f}, {0.5f, 0.3f}},
        {UIFillMethod::Radial360, 2, true, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},   // from the top, clockwise
        {UIFillMethod::Radial360, 2, false, 0.25f, {0.25f, 0.75f}, {0.75f, 0.75f}},  // counter-clockwise
        {UIFillMethod::Radial360, 0, true, 0.125f, {0.4f, 0.1f}, {0.6f, 0.1f}},
        {UIFillMethod::Radial360, 3, true, 0.875f, {0.9f, 0.5f}, {0.1f, 0.45f}},
        {UIFillMethod::Radial360, 1, true, 1.0f, {0.9f, 0.9f}, {2, 2}},
    };
    // Shared by all cases, so FillTriangles has to replace the old contents; leftovers would add
    // to the measured area.
    std::vector<vec2> tris;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        image->FillTriangles(tris);
        // Radial fills pass this too because their amounts are multiples of one eighth. At those
        // angles the share of the turn equals the share of the square: an eighth is a triangle of
        // 0.5 * 0.5 / 2 = 0.125.
        EXPECT_NEAR(Area(tris), c.amount, 1e-4f);
        EXPECT_TRUE(Covers(tris, c.inside));
        EXPECT_FALSE(Covers(tris, c.outside));
    }
    // A negative amount acts as zero and yields no triangles at all.
    image->SetFillAmount(-3);
    image->FillTriangles(tris);
    EXPECT_TRUE(tris.empty());
}

TEST_F(UIDrawTest, DrawListFollowsTreeOrderWithFillsGroupAlphaAndText) {
    auto backend = engine::MakeNullRenderBackend();
    std::filesystem::create_directories(assetsDir / "fonts");
    std::filesystem::copy_file(std::filesystem::path(VV_SOURCE_DIR) / "assets/fonts/DejaVuSans.ttf",
                               assetsDir / "fonts/DejaVuSans.ttf");
    engine::Canvas& canvas = MakeCanvas();
    auto& back = MakeRect(canvas.sceneObject, "Back", {0, 0}, {0, 0}, {200, 100}, {200, 100});
    auto* bar = back.sceneObject.AddComponent<engine::UIImage>();
    bar->imageType = engine::UIImageType::Filled;
    bar->SetFillAmount(0.5f);
    bar->color = {1, 0, 0, 1};
    auto& faded = MakeRect(canvas.sceneObject, "Faded", {0, 0}, {0, 0}, {600, 300}, {50, 50});
    faded.sceneObject.AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    faded.sceneObject.AddComponent<engine::UIImage>()->sprite = "sprites/missing.png";
    auto& gone = MakeRect(canvas.sceneObject, "Gone", {0, 0}, {0, 0}, {600, 300}, {50, 50});
    // An image in a fully transparent group must add no vertices; a third quad would raise the
    // first batch from 12 to 18.
    gone.sceneObject.AddComponent<engine::CanvasGroup>()->SetAlpha(0);
    gone.sceneObject.AddComponent<engine::UIImage>();
    auto& label = MakeRect(canvas.sceneObject, "Label", {0, 0}, {0, 0}, {640, 600}, {400, 80});
    auto* text = label.sceneObject.AddComponent<engine::UIText>();
    text->SetText("Hi <b>there</b>");

    engine::UiDrawList list;
    ui.BuildDrawList(list, {2560, 1440}, backend.get());  // a viewport twice the UI screen
    // Untextured quads share the first batch; the label's glyphs come from the font's atlas.
    ASSERT_EQ(list.batches.size(), 2u);
    ASSERT_EQ(list.batches[0].vertexCount, 12u);
    EXPECT_FALSE(list.batches[0].texture);
    EXPECT_TRUE(list.batches[1].texture);
    // The bar's left half, scaled to the viewport.
    vec2 lo(1e9f), hi(-1e9f);
    for (uint32_t i = 0; i < 6; ++i) {
        lo = glm::min(lo, list.vertices[i].position);
        hi = glm::max(hi, list.vertices[i].position);
        EXPECT_EQ(list.vertices[i].color, engine::vec4(1, 0, 0, 1));
    }
    EXPECT_EQ(lo, vec2(200, 100));
    EXPECT_EQ(hi, vec2(400, 300));
    // The unloadable sprite draws as plain colour at the group's alpha; the see-through one not
    // at all.
    EXPECT_FLOAT_EQ(list.vertices[6].color.w, 0.5f);
    // Vertex 6 starts the second quad. Its corner is 600 - 25 = 575 by 300 - 25 = 275, doubled for
    // the viewport.
    EXPECT_EQ(list.vertices[6].position, vec2(1150, 550));
    EXPECT_GT(list.batches[1].vertexCount, 6u * 7);  // "Hithere", the bold part drawn twice
    EXPECT_EQ(list.vertices.size(), 12u + list.batches[1].vertexCount);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);  // the image loader's line and ours

    // A second build reuses the loaded font and reports nothing new.
    list.Clear();
    ui.BuildDrawList(list, {1280, 720}, backend.get());
    // The missing sprite is drawn again here, yet its two error lines are not repeated.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}
