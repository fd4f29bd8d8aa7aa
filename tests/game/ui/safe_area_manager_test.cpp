/*
 * Checks that panels are fitted to the safe area of the screen by changing their anchors. A test
 * sets the screen and safe area first and calls Build afterwards, because the area is applied
 * once, when the scene starts. The canvas has its own reference resolution, so a mix-up of canvas
 * units and pixels would give wrong rectangles.
 */
#include "game/ui/safe_area_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/find_any.h"
#include "tests/engine/ui/ui_fixture.h"

namespace game {
namespace {

using engine::RectF;
using engine::RectTransform;
using engine::vec2;

class SafeAreaTest : public testsupport::UITest {
protected:
    // A canvas drawn at 1920 x 1080 units, so its units are not the screen's pixels.
    void Build(bool withCanvas = true) {
        // Panel A is stretched over its parent and panel B is a fixed box at the centre, so the
        // two start from different anchors and must end with the same ones. Leaving out the canvas
        // key gives a manager with no canvas.
        LoadSceneText(std::string(R"({ "objects": [
            { "id": "canvas", "name": "Canvas", "components": [ { "type": "RectTransform" },
                { "type": "Canvas", "referenceResolution": [1920, 1080] },
                { "type": "SafeAreaManager", )") +
                      (withCanvas ? R"("canvas": "#canvas:Canvas", )" : "") +
                      R"("safeAreaTransforms": ["#a:RectTransform", "#b:RectTransform"] } ],
              "children": [
                { "id": "a", "name": "A", "components": [ { "type": "RectTransform",
                    "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ] },
                { "id": "b", "name": "B", "components": [ { "type": "RectTransform",
                    "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 200] } ] } ] } ] })");
    }
    // The result is not checked for null, so the name must be one that Build creates.
    RectTransform& Rect(const std::string& name) { return *testsupport::FindAny(World(), name)->GetComponent<RectTransform>(); }
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaAsFractionsOfTheScreen) {
    struct Case {
        vec2 screen;
        RectF safe;  // width 0: none set, the whole screen
        vec2 min, max;
    };
    // In the third case the area runs from x 132 to 132 + 2136 = 2268 of 2400 pixels, giving
    // anchors 0.055 and 0.945, and its top is at 1017 of 1080. In the fourth it runs from y 63 to
    // 63 + 2217 = 2280 of 2400, giving 0.02625 and 0.95.
    const Case cases[] = {
        {{1280, 720}, {}, {0, 0}, {1, 1}},
        {{1280, 720}, {0, 0, 1280, 720}, {0, 0}, {1, 1}},
        {{2400, 1080}, {132, 0, 2136, 1017}, {132.0f / 2400, 0}, {2268.0f / 2400, 1017.0f / 1080}},
        {{1080, 2400}, {0, 63, 1080, 2217}, {0, 63.0f / 2400}, {1, 2280.0f / 2400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "x" << c.screen.y
                                        << ", safe x " << c.safe.x << " y " << c.safe.y);
        SetScreen(c.screen);
        if (c.safe.width > 0) ui.SetSafeArea(c.safe);
        Build();
        for (const char* name : {"A", "B"}) {
            SCOPED_TRACE(name);
            EXPECT_NEAR(Rect(name).anchorMin.x, c.min.x, 1e-5f);
            EXPECT_NEAR(Rect(name).anchorMin.y, c.min.y, 1e-5f);
            EXPECT_NEAR(Rect(name).anchorMax.x, c.max.x, 1e-5f);
            EXPECT_NEAR(Rect(name).anchorMax.y, c.max.y, 1e-5f);
        }
        // The fitted panel covers exactly the safe area on screen.
        const RectF want = c.safe.width > 0 ? c.safe : RectF{0, 0, c.screen.x, c.screen.y};
        // A has a size delta of zero, so its rectangle is exactly the one its anchors span; B has
        // a size of its own and is not compared.
        const RectF got = Rect("A").ScreenRect();
        EXPECT_NEAR(got.x, want.x, 0.01f);
        EXPECT_NEAR(got.y, want.y, 0.01f);
        EXPECT_NEAR(got.width, want.width, 0.01f);
        EXPECT_NEAR(got.height, want.height, 0.01f);
    }
}

TEST_F(SafeAreaTest, AppliedOnceAtStartNotOnLaterScreenChanges) {
    ui.SetSafeArea({100, 0, 1080, 720});
    Build();
    ASSERT_NEAR(Rect("A").anchorMin.x, 100.0f / 1280, 1e-5f);
    // Widened to the full screen: a manager that followed the change would move the anchor from
    // 0.078 to 0.
    ui.SetSafeArea({0, 0, 1280, 720});
    Step(0.5f);
    EXPECT_NEAR(Rect("A").anchorMin.x, 100.0f / 1280, 1e-5f);
}

TEST_F(SafeAreaTest, WithoutACanvasThePanelsKeepTheirAnchors) {
    ui.SetSafeArea({100, 0, 1080, 720});
    Build(false);
    // Had the area been applied, B would have x anchors of about 0.078 and 0.922 instead of 0.5.
    EXPECT_EQ(Rect("B").anchorMin, vec2(0.5f));
    EXPECT_EQ(Rect("B").anchorMax, vec2(0.5f));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "has no canvas"), 1);
}

}  // namespace
}  // namespace game
