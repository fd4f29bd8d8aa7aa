/*
 * Checks the arithmetic that turns anchors, pivots, scales and canvas settings into screen
 * rectangles, and the way back from a screen point to a local one. Most tests build rectangles on
 * a canvas, set a screen size and compare results with values worked out by hand. Others cover the
 * safe area, a stack that fits its panel to its rows, and the triangles of a sliced image.
 * Rectangles are given as x, y, width and height from the lower-left corner, so a top edge is y
 * plus height.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_stack.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::RectF;
using engine::vec2;

class UILayoutTest : public testsupport::UITest {};

namespace {
// Compared with a small tolerance, since the values come out of float scaling.
void ExpectRect(const RectF& actual, const RectF& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}
}  // namespace

TEST_F(UILayoutTest, AnchorsAndPivotPlaceRectanglesAtEveryScreenSize) {
    engine::Canvas& canvas = MakeCanvas();
    engine::SceneObject& root = canvas.sceneObject;
    auto& centred = MakeRect(root, "Centred", vec2(0.5f), vec2(0.5f), {0, 0}, {200, 100});
    // With anchor and pivot both at the lower left, the position is the rectangle's own corner; at
    // scale 1.5, {10, 20, 100, 50} becomes {15, 30, 150, 75}.
    auto& corner = MakeRect(root, "Corner", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0});
    // With spread anchors the size is added to the anchored span: 1280 - 40 = 1240 wide, which
    // leaves a margin of 20 on both sides.
    auto& stretched = MakeRect(root, "Stretched", {0, 0}, {1, 1}, {0, 0}, {-40, -40});
    // The pivot is its own top-right corner, set 10 in from the canvas's, so x is 1280 - 10 - 100
    // = 1170 and y is 720 - 10 - 100 = 610.
    auto& topRight = MakeRect(root, "TopRight", {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {1, 1});
    // A child of a rectangle scaled 2x sits on its parent's top-right corner.
    centred.transform.SetLocalScale({2, 2, 1});
    // The scaled parent ends at (840, 460). The child is centred there and inherits the scale, so
    // its 20 units become 40 pixels, starting at (820, 440).
    auto& child = MakeRect(centred.sceneObject, "Child", {1, 1}, {1, 1}, {0, 0}, {20, 20});

    struct Case {
        const engine::RectTransform* rect;
        RectF at720p, at1080p;
    };
    const Case cases[] = {
        {&centred, {440, 260, 400, 200}, {660, 390, 600, 300}},
        {&corner, {10, 20, 100, 50}, {15, 30, 150, 75}},
        {&stretched, {20, 20, 1240, 680}, {30, 30, 1860, 1020}},
        {&topRight, {1170, 610, 100, 100}, {1755, 915, 150, 150}},
        {&child, {820, 440, 40, 40}, {1230, 660, 60, 60}},
    };
    // The same objects are measured on both screens, so a change of size must reach rectangles
    // that already exist.
    for (const vec2 screen : {vec2(1280, 720), vec2(1920, 1080)}) {
        SetScreen(screen);
        const bool hd = screen.x > 1280;
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), hd ? 1.5f : 1.0f);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.rect->sceneObject.name << " at " << screen.x);
            ExpectRect(c.rect->ScreenRect(), hd ? c.at1080p : c.at720p);
        }
    }
    // The layout pass gives the same corners as asking a rectangle directly.
    centred.sceneObject.AddComponent<engine::UIImage>();
    const auto& nodes = ui.Layout();
    // Of the rectangles built here just one carries a graphic, and the others must not appear as
    // nodes; the assert also guards the index below.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].corners, centred.ScreenCorners());
}

TEST_F(UILayoutTest, ScaleFactorBlendsWidthAndHeightRatios) {
    engine::Canvas& canvas = MakeCanvas();
    struct Case {
        vec2 screen;
        float match, factor;
    };
    // On 1280 x 1440 the width ratio is 1 and the height ratio 2, so match 0 and 1 pick out one or
    // the other. On 640 x 360 both ratios are 0.5 and the match value makes no difference.
    const Case cases[] = {
        {{2560, 1440}, 0.0f, 2.0f},
        {{1280, 1440}, 1.0f, 2.0f},
        {{1280, 1440}, 0.0f, 1.0f},
        {{1280, 2880}, 0.5f, 2.0f},  // width ratio 1, height ratio 4: geometric mean
        {{640, 360}, 0.3f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        SetScreen(c.screen);
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(), c.factor, 1e-4f);
        // Whatever the factor, the canvas's own rectangle must cover the whole screen in pixels.
        ExpectRect(canvas.sceneObject.GetComponent<engine::RectTransform>()->ScreenRect(),
                   {0, 0, c.screen.x, c.screen.y});
    }
    // The screen is still 640 x 360 from the last row; in this mode its size must have no say in
    // the factor.
    canvas.scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    canvas.constantScaleFactor = 3;
    EXPECT_EQ(canvas.ScaleFactor(), 3.0f);
}

TEST_F(UILayoutTest, ScreenPointsMapBackIntoRectanglesAndAnchoredPositions) {
    SetScreen({2560, 1440});  // two pixels per canvas unit
    engine::Canvas& canvas = MakeCanvas();
    auto& panel = MakeRect(canvas.sceneObject, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0});
    auto& ring = MakeRect(panel.sceneObject, "Ring", {0, 0}, {0, 0}, {0, 0}, {100, 100});
    vec2 local;
    // The panel's pivot is its lower-left corner, so local points count from there: (400, 300)
    // pixels at 2 per unit is (200, 150).
    ASSERT_TRUE(panel.ScreenPointToLocalPoint({400, 300}, local));
    EXPECT_EQ(local, vec2(200, 150));
    ring.anchoredPosition = ring.AnchoredPositionFor(local);
    EXPECT_EQ(ring.ScreenPosition(), vec2(400, 300));
    // 100 units are 200 pixels, so the ring covers 300 to 500 by 200 to 400. This point is near a
    // corner, outside a circle of that size, which shows that the test is on the rectangle.
    EXPECT_TRUE(ring.ContainsScreenPoint({480, 380}));
    EXPECT_FALSE(ring.ContainsScreenPoint({520, 300}));
}

TEST_F(UILayoutTest, SafeAreaFollowsTheScreenUntilSetAndStaysOnIt) {
    EXPECT_EQ(ui.SafeArea(), (RectF{0, 0, 1280, 720}));
    SetScreen({1920, 1080});
    EXPECT_EQ(ui.SafeArea(), (RectF{0, 0, 1920, 1080}));
    ui.SetSafeArea({0, 60, 1920, 1100});
    // 60 + 1100 reaches past the screen's 1080, so the height is cut to 1020 and y is kept.
    EXPECT_EQ(ui.SafeArea(), (RectF{0, 60, 1920, 1020}));
    ui.SetSafeArea({0, 0, -5, 10});
    // A negative width is refused and the area falls back to the full screen, not to the one set
    // before. The single warning belongs to this call, so cutting an area to fit gives none.
    EXPECT_EQ(ui.SafeArea(), (RectF{0, 0, 1920, 1080}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

// A panel with a stack is as tall as the rows it shows, the rows hang from its top, and a child
// anchored to an edge (a badge) keeps its place.
TEST_F(UILayoutTest, AStackFitsItsPanelToTheRowsItShows) {
    engine::Canvas& canvas = MakeCanvas();
    auto& panel = MakeRect(canvas.sceneObject, "Panel", vec2(0.5f), vec2(0.5f), {0, 0}, {300, 500});
    auto* stack = panel.sceneObject.AddComponent<engine::UIStack>();
    stack->padding = 10;
    stack->spacing = 4;
    // It is added before the rows, so if the stack counted it as a row it would push all of them
    // down.
    auto& badge = MakeRect(panel.sceneObject, "Badge", {0.5f, 1}, {0.5f, 1}, {0, 6}, {80, 80}, {0.5f, 0});
    std::vector<engine::RectTransform*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(&MakeRect(panel.sceneObject, "Row", vec2(0.5f), vec2(0.5f), {0, 0}, {260, 60}));
    struct Case {
        int shown;
        float height;
    };
    // Heights are 2 * 10 padding, 60 for each row shown and 4 between rows: three rows give 20 +
    // 180 + 8 = 208. Ending on no rows makes the panel shrink again, down to its padding.
    for (const Case c : {Case{1, 80}, Case{2, 144}, Case{3, 208}, Case{0, 20}}) {
        SCOPED_TRACE(testing::Message() << c.shown << " rows");
        for (int i = 0; i < 3; ++i) rows[i]->sceneObject.SetActive(i < c.shown);
        // The layout pass runs after the rows are switched and before any rectangle is read.
        ui.Layout();
        const RectF p = panel.ScreenRect();
        EXPECT_NEAR(p.height, c.height, 1e-3f);
        for (int i = 0; i < c.shown; ++i) {
            const RectF r = rows[i]->ScreenRect();
            // The distance from the panel's top to the row's top: a row and its gap take 64, so
            // the third row starts 138 down.
            EXPECT_NEAR(p.y + p.height - (r.y + r.height), 10 + 64.0f * static_cast<float>(i), 1e-3f);
        }
        // The badge sits on the top edge, whatever the height.
        EXPECT_NEAR(badge.ScreenRect().y, p.y + p.height + 6, 1e-3f);
    }
}

// A sliced image keeps its border at its size and stretches only the middle; a border wider than
// the rectangle shrinks to fit.
TEST_F(UILayoutTest, SlicedImagesKeepTheirBordersAtAnySize) {
    engine::UIImage& image = *World().CreateObject("Panel").AddComponent<engine::UIImage>();
    image.imageType = engine::UIImageType::Sliced;
    // Opposite sides are equal, so all four corners are 20 wide and 10 high.
    image.sliceBorder = {20, 10, 20, 10};
    std::vector<vec2> positions, uvs;
    // Positions come back as shares of the rectangle and uvs as shares of the sprite, hence the
    // multiplications below. A quad is two triangles, or six points.
    image.SlicedTriangles({400, 100}, {128, 64}, 1.0f, positions, uvs);
    ASSERT_EQ(positions.size(), 54u);  // nine quads
    ASSERT_EQ(uvs.size(), positions.size());
    // The bottom-left corner quad: 20 x 10 pixels on screen, 20 x 10 sprite pixels.
    EXPECT_NEAR(positions[2].x * 400, 20, 1e-3f);
    EXPECT_NEAR(positions[2].y * 100, 10, 1e-3f);
    EXPECT_NEAR(uvs[2].x * 128, 20, 1e-3f);
    EXPECT_NEAR(uvs[2].y * 64, 10, 1e-3f);
    // The scale argument enlarges the border on screen: 20 sprite pixels now take 40.
    image.SlicedTriangles({400, 100}, {128, 64}, 2.0f, positions, uvs);
    EXPECT_NEAR(positions[2].x * 400, 40, 1e-3f);
    // Too small for its corners: they share the rectangle, and the middle column goes.
    image.SlicedTriangles({30, 100}, {128, 64}, 1.0f, positions, uvs);
    // The two borders want 40 of 30 pixels, so they shrink to 15 each and meet at 0.5. Two columns
    // by three rows leave 6 quads, or 36 points.
    EXPECT_EQ(positions.size(), 36u);
    EXPECT_NEAR(positions[2].x, 0.5f, 1e-4f);
    // The vectors still hold the previous result, so a rectangle without width has to clear them.
    image.SlicedTriangles({0, 100}, {128, 64}, 1.0f, positions, uvs);
    EXPECT_TRUE(positions.empty());
}
