/*
 * Places images, text and buttons on screen and world canvases and checks which one the pointer
 * reaches. HitAt asks the UI system directly, while the button tests feed a scripted pointer and
 * run a frame so that input turns into presses, clicks, hover events and tints. Positions are
 * screen pixels with y growing upwards, because the canvases' reference size equals the 1280 x 720
 * screen. Several expectations follow from overlapping rectangles, so moving or resizing one
 * object can change the answer for another.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::vec2;

class UIHitTest : public testsupport::UITest {
protected:
    // Both anchors sit on the parent's lower-left corner, so with the default middle pivot the
    // position given is the image's centre measured from that corner.
    engine::UIImage& Image(engine::SceneObject& parent, const std::string& name, vec2 centre, vec2 size) {
        auto& rt = MakeRect(parent, name, {0, 0}, {0, 0}, centre, size);
        return *rt.sceneObject.AddComponent<engine::UIImage>();
    }
    std::string HitAt(vec2 p) {
        engine::UIGraphic* g = ui.RaycastGraphic(p);
        // Every probe also checks that the yes-or-no query agrees with the raycast at the same
        // point.
        EXPECT_EQ(ui.IsPointerOverUI(p), g != nullptr);
        return g ? g->sceneObject.name : "";
    }
};

TEST_F(UIHitTest, TopmostRaycastTargetWinsInDrawOrder) {
    engine::Canvas& overlay = MakeCanvas("Overlay");  // first in the tree, but sorted above
    overlay.sortingOrder = 1;
    Image(overlay.sceneObject, "Banner", {640, 650}, {200, 100});

    engine::Canvas& main = MakeCanvas("Main");
    // It covers the whole screen but takes no hits, which is why the probe at (20, 700) finds
    // nothing.
    Image(main.sceneObject, "Backdrop", {640, 360}, {1280, 720}).raycastTarget = false;
    auto& panel = Image(main.sceneObject, "Panel", {640, 360}, {400, 400});
    // The panel spans x 440 to 840, so the badge is centred on 840 and spans 740 to 940. At 800
    // both overlap and the child wins; at 900 the badge is hit outside its parent, so children are
    // not cut to the parent's rectangle.
    auto& badge = MakeRect(panel.sceneObject, "Badge", {1, 0.5f}, {1, 0.5f}, {0, 0}, {200, 200});
    badge.sceneObject.AddComponent<engine::UIImage>();
    // The caption fills the panel and is drawn after the badge, yet the probes expect Panel and
    // Badge: text with default settings lets the pointer through.
    MakeRect(panel.sceneObject, "Caption", {0, 0}, {1, 1}, {0, 0}, {0, 0})
        .sceneObject.AddComponent<engine::UIText>();
    engine::SceneObject& faded = World().CreateObject("Faded", &main.sceneObject);
    auto* group = faded.AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    Image(faded, "Ghost", {100, 360}, {200, 200});
    // An inactive object and a disabled component are both left out of hits and of the draw order
    // checked at the end.
    Image(main.sceneObject, "Off", {1100, 360}, {200, 200}).sceneObject.SetActive(false);
    Image(main.sceneObject, "Disabled", {1100, 100}, {200, 200}).SetEnabled(false);

    engine::Canvas& later = MakeCanvas("Later");  // same sorting order, later in the tree
    // It lies wholly inside the panel, so which of the two is hit depends on canvas order alone.
    Image(later.sceneObject, "Sticker", {500, 500}, {100, 100});

    struct Case {
        vec2 point;
        const char* hit;
    };
    const Case cases[] = {
        {{640, 360}, "Panel"},    {{800, 360}, "Badge"},  {{900, 300}, "Badge"},
        {{100, 360}, ""},         {{1100, 360}, ""},      {{1100, 100}, ""},
        {{640, 650}, "Banner"},   {{500, 500}, "Sticker"}, {{20, 700}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(HitAt(c.point), c.hit);
    }
    // The flag is read at the next query; no frame is needed in between.
    group->blocksRaycasts = true;
    EXPECT_EQ(HitAt({100, 360}), "Ghost");
    later.sortingOrder = -1;  // now under the main canvas
    EXPECT_EQ(HitAt({500, 500}), "Panel");
    // Draw order lists screen canvases by sorting order, then tree order.
    std::vector<std::string> order;
    // Backdrop, Caption and Ghost are listed although they were passed over by hits above: being
    // drawn does not depend on taking the pointer.
    for (const auto& n : ui.Layout()) order.push_back(n.graphic->sceneObject.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Sticker", "Backdrop", "Panel", "Badge", "Caption", "Ghost",
                                               "Banner"}));
}

TEST_F(UIHitTest, ButtonClicksWhenReleasedOverTheButtonItWasPressedOn) {
    engine::Canvas& canvas = MakeCanvas();
    engine::SceneObject& holder = World().CreateObject("Holder", &canvas.sceneObject);
    // The group sits on the button's parent, so the button must combine its own interactable flag
    // with one from above.
    auto* group = holder.AddComponent<engine::CanvasGroup>();
    auto& buy = MakeRect(holder, "Buy", {0, 0}, {0, 0}, {640, 360}, {200, 100});
    auto* image = buy.sceneObject.AddComponent<engine::UIImage>();
    auto* button = buy.sceneObject.AddComponent<engine::UIButton>();
    // The icon covers the left half of the button, x 540 to 640. A press at 560 therefore lands on
    // the icon and has to be passed up to the button, while a release at 700 lands on the button's
    // own image.
    MakeRect(buy.sceneObject, "Icon", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0})
        .sceneObject.AddComponent<engine::UIImage>();
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });

    struct Case {
        vec2 press, release;
        bool interactable, groupInteractable;
        int clicks;
    };
    const Case cases[] = {
        {{640, 360}, {640, 360}, true, true, 1},
        {{560, 360}, {700, 380}, true, true, 1},  // pressed on the icon inside
        {{640, 360}, {100, 100}, true, true, 0},  // dragged off
        {{100, 100}, {640, 360}, true, true, 0},  // dragged on
        {{640, 360}, {640, 360}, false, true, 0},
        {{640, 360}, {640, 360}, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x << " -> " << c.release.x);
        // All rows share one button, so the count starts again and both flags are set anew each
        // time.
        clicks = 0;
        button->SetInteractable(c.interactable);
        group->interactable = c.groupInteractable;
        // Press, drag and release each get their own frame, because the button reacts to input
        // when a frame runs.
        script.PointerDown(c.press);
        Frame();
        // In this table a press with x above 500 is one that starts on the button; the row
        // starting at (100, 100) does not.
        EXPECT_EQ(button->IsPressed(), c.interactable && c.groupInteractable && c.press.x > 500);
        if (button->IsPressed()) {
            EXPECT_EQ(image->tint, button->pressedTint);
        }
        script.PointerMove((c.press + c.release) * 0.5f);
        Frame();
        script.PointerUp(c.release);
        Frame();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(button->IsPressed());
        // Rows that end with the pointer still over the button expect plain white too, so the
        // default hover tint must not change the image.
        EXPECT_EQ(image->tint, c.interactable && c.groupInteractable ? engine::vec4(1) : button->disabledTint);
    }
}

TEST_F(UIHitTest, WorldCanvasesProjectThroughTheMainCameraUnderScreenCanvases) {
    World().CreateObject("Camera").AddComponent<engine::Camera>();  // at the origin, looking +Z
    engine::SceneObject& sign = World().CreateObject("Sign");
    sign.transform.SetPosition({0, 0, 10});
    sign.AddComponent<engine::RectTransform>()->sizeDelta = {4, 2};
    sign.AddComponent<engine::Canvas>()->renderMode = engine::CanvasRenderMode::WorldSpace;
    sign.AddComponent<engine::UIImage>();
    // A point straight ahead of the camera projects to the middle of the 1280 x 720 screen.
    const engine::vec3 centre = ui.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 640, 1e-3f);
    EXPECT_NEAR(centre.y, 360, 1e-3f);
    EXPECT_EQ(HitAt({640, 360}), "Sign");
    // 240 pixels above the centre is past the sign's projected top edge.
    EXPECT_EQ(HitAt({640, 600}), "");
    vec2 local;
    ASSERT_TRUE(sign.GetComponent<engine::RectTransform>()->ScreenPointToLocalPoint({640, 360}, local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // A screen canvas over it wins; behind the camera it is neither drawn nor hit.
    engine::Canvas& hud = MakeCanvas("Hud");
    Image(hud.sceneObject, "Cover", {640, 360}, {50, 50});
    EXPECT_EQ(HitAt({640, 360}), "Cover");
    // The cover has to go first, or it would still answer the hit and hide the result for the
    // sign.
    hud.sceneObject.SetActive(false);
    sign.transform.SetPosition({0, 0, -10});
    EXPECT_EQ(HitAt({640, 360}), "");
    EXPECT_TRUE(ui.Layout().empty());
}

// The pointer coming over a button and leaving it: the events fire once each way, the tint
// follows, and a button switched off under the pointer lets go of it.
TEST_F(UIHitTest, HoverEntersAndLeavesButtonsAsThePointerMoves) {
    engine::Canvas& canvas = MakeCanvas();
    auto& image = Image(canvas.sceneObject, "Star", {640, 360}, {100, 100});
    auto* button = image.sceneObject.AddComponent<engine::UIButton>();
    // A tint unlike the default white, so that the comparison below can fail.
    button->hoveredTint = {1.2f, 1.2f, 1.2f, 1};
    int enters = 0, exits = 0;
    button->OnHoverEnter.AddListener([&] { ++enters; });
    button->OnHoverExit.AddListener([&] { ++exits; });
    script.PointerMove({100, 100});
    Frame();
    EXPECT_EQ(enters, 0);
    // The star spans 590 to 690 by 310 to 410. Both points are inside, so the second move must not
    // raise another enter.
    for (vec2 p : {vec2(630, 350), vec2(650, 370)}) {
        script.PointerMove(p);
        Frame();
    }
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(button->IsHovered());
    Frame();
    EXPECT_EQ(image.tint, button->hoveredTint);
    script.PointerMove({100, 100});
    Frame();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(button->IsHovered());
    script.PointerMove({640, 360});
    Frame();
    EXPECT_EQ(enters, 2);
    // The pointer stays where it is; the exit must come from the button going away, which keeps
    // exits level with enters.
    image.sceneObject.SetActive(false);
    Frame();
    EXPECT_EQ(exits, 2);
}

// A world canvas seen from behind reads mirrored, unless it faces the camera.
TEST_F(UIHitTest, AWorldCanvasThatFacesTheCameraReadsTheRightWayRound) {
    World().CreateObject("Camera").AddComponent<engine::Camera>();  // at the origin, looking +Z
    engine::SceneObject& sign = World().CreateObject("Sign");
    sign.transform.SetPosition({0, 0, 10});
    sign.transform.SetRotation(glm::angleAxis(glm::radians(180.0f), engine::vec3(0, 1, 0)));
    sign.AddComponent<engine::RectTransform>()->sizeDelta = {4, 2};
    auto* canvas = sign.AddComponent<engine::Canvas>();
    canvas->renderMode = engine::CanvasRenderMode::WorldSpace;
    auto& right = MakeRect(sign, "Right End", {1, 0.5f}, {1, 0.5f}, {-0.5f, 0}, {1, 1});
    right.sceneObject.AddComponent<engine::UIImage>();
    // The half turn about Y sends the sign's right side to world -X: the image's centre is 2 - 0.5
    // = 1.5 units to the local right, so it shows left of the screen's middle.
    EXPECT_LT(right.ScreenRect().Center().x, 640);
    canvas->faceCamera = true;
    EXPECT_GT(right.ScreenRect().Center().x, 640);
    // The hit test must use the same facing as ScreenRect, or this point would miss the image.
    EXPECT_EQ(HitAt({right.ScreenRect().Center().x, 360}), "Right End");
}
