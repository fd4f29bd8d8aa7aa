/*
 * Runs UI elements and an element group through showing and hiding on a headless canvas, checking
 * their state both at the call and after the animations. MakeElement builds an element and wires
 * its four events to a Counts owned by the test. The tests then call Show or Hide, advance time
 * with Frame and Step, and compare visibility, activity, pose and event counts. Checks are placed
 * just before or after the end of a known animation duration, so the step lengths and the
 * durations belong together.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_element_group.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/probe.h"

using engine::UIElement;
using engine::vec2;

class UIElementTest : public testsupport::UITest {
protected:
    struct Counts {
        int show = 0, hide = 0, showComplete = 0, hideComplete = 0;
        bool operator==(const Counts&) const = default;
    };
    // An element whose object is inactive from the start has not had its OnCreate yet.
    UIElement& MakeElement(const std::string& name, bool active, Counts& counts, float duration = 0.2f) {
        // The canvas is made on first use and shared by later elements; a test with its own canvas
        // must store it in the field first.
        if (!canvas) canvas = &MakeCanvas();
        auto& rt = MakeRect(canvas->sceneObject, name, vec2(0.5f), vec2(0.5f), {0, 0}, {100, 100});
        // Switching the object before adding the component is what leaves an inactive element
        // uncreated while its durations and listeners are set.
        rt.sceneObject.SetActive(active);
        auto* e = rt.sceneObject.AddComponent<UIElement>();
        e->showAnimation.duration = e->hideAnimation.duration = duration;
        // The listeners hold a reference, so the caller's counts must outlive any event the
        // element raises.
        e->OnShow.AddListener([&counts] { ++counts.show; });
        e->OnHide.AddListener([&counts] { ++counts.hide; });
        e->OnShowComplete.AddListener([&counts] { ++counts.showComplete; });
        e->OnHideComplete.AddListener([&counts] { ++counts.hideComplete; });
        return *e;
    }
    engine::Canvas* canvas = nullptr;
};

TEST_F(UIElementTest, VisibleFlagFlipsAtTheCallAndAnAnimatedHideDeactivatesAtItsEnd) {
    enum Call { Show, ShowNow, Hide, HideNow, SwitchOff };
    struct Case {
        const char* name;
        bool startActive;
        std::vector<Call> calls;
        bool visible, activeAtOnce, activeAfter;
        Counts counts;  // after the animations have run
    };
    // Take "show then hide": Show activates the object and raises OnShow, Hide flips the flag at
    // once and raises OnHide, the interrupted show does not complete, and the hide ends 0.2 s
    // later, giving {1, 1, 0, 1}.
    const Case cases[] = {
        {"show", false, {Show}, true, true, true, {1, 0, 1, 0}},
        {"show now", false, {ShowNow}, true, true, true, {1, 0, 1, 0}},
        {"hide", true, {Hide}, false, true, false, {0, 1, 0, 1}},
        {"hide now", true, {HideNow}, false, false, false, {0, 1, 0, 1}},
        {"hide then show", true, {Hide, Show}, true, true, true, {1, 1, 1, 0}},
        {"show then hide", false, {Show, Hide}, false, true, false, {1, 1, 0, 1}},
        {"hide then hide now", true, {Hide, HideNow}, false, false, false, {0, 1, 0, 1}},
        {"hide when hidden", false, {Hide}, false, false, false, {0, 0, 0, 0}},
        {"show when shown", true, {Show}, true, true, true, {0, 0, 0, 0}},
        {"switched off by hand", true, {SwitchOff, Show}, true, true, true, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counts counts;
        UIElement& e = MakeElement(c.name, c.startActive, counts);
        for (Call call : c.calls) {
            switch (call) {
                case Show: e.Show(); break;
                case ShowNow: e.ShowImmediately(); break;
                case Hide: e.Hide(); break;
                case HideNow: e.HideImmediately(); break;
                // This goes round the element, so no hide event is expected, and the Show that
                // follows must still count as a real one.
                case SwitchOff: e.sceneObject.SetActive(false); break;
            }
        }
        EXPECT_EQ(e.IsVisible(), c.visible);
        EXPECT_EQ(e.sceneObject.ActiveSelf(), c.activeAtOnce);
        // Half of the 0.2 s duration, so an animated hide must still keep its object active here.
        Frame(0.1f);
        EXPECT_EQ(e.sceneObject.ActiveSelf(), c.activeAtOnce) << "halfway";
        Step(0.3f);
        EXPECT_EQ(e.IsVisible(), c.visible);
        EXPECT_EQ(e.sceneObject.ActiveSelf(), c.activeAfter);
        EXPECT_EQ(counts, c.counts);
        EXPECT_FALSE(e.IsAnimating());
    }
}

TEST_F(UIElementTest, ShowBeforeOnCreateAnimatesFromHiddenToTheAuthoredPose) {
    Counts counts;
    UIElement& e = MakeElement("Popup", false, counts);
    auto* probe = e.sceneObject.AddComponent<testsupport::Probe>();
    probe->label = "popup";
    probe->logUpdates = false;
    e.transform.SetLocalScale({2, 2, 1});
    auto* rt = e.sceneObject.GetComponent<engine::RectTransform>();
    rt->anchoredPosition = {10, 20};
    for (auto* a : {&e.showAnimation, &e.hideAnimation}) {
        a->fade = a->scale = a->slide = true;
        a->ease = engine::EaseKind::Linear;
        a->hiddenScale = {0, 0};
        a->slideOffset = {0, -100};
    }
    // Drops whatever was logged during set-up, so the next take holds just what Show caused.
    testsupport::TakeJournal();
    e.Show();
    EXPECT_EQ(testsupport::TakeJournal(), (std::vector<std::string>{"create popup", "enable popup"}));
    // The test added no CanvasGroup, so the element must have supplied one by now; check reads
    // through this pointer.
    auto* group = e.sceneObject.GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    struct Expect {
        float alpha, scale;
        vec2 position;
    };
    auto check = [&](const Expect& x) {
        EXPECT_NEAR(group->Alpha(), x.alpha, 1e-4f);
        EXPECT_NEAR(e.transform.LocalScale().x, x.scale, 1e-4f);
        EXPECT_NEAR(rt->anchoredPosition.x, x.position.x, 1e-3f);
        EXPECT_NEAR(rt->anchoredPosition.y, x.position.y, 1e-3f);
    };
    // The hidden pose is relative to the authored one: y is 20 - 100 = -80, with scale and alpha
    // at 0.
    check({0, 0, {10, -80}});
    Frame(0.05f);
    Frame(0.05f);
    // 0.1 s of 0.2 s on a linear ease is half way: scale 2 * 0.5 = 1, and y lies midway between
    // -80 and 20.
    check({0.5f, 1, {10, -30}});
    Step(0.2f);
    check({1, 2, {10, 20}});
    // Hiding halfway and showing again carries on from where it stands.
    e.Hide();
    Frame(0.05f);
    Frame(0.05f);
    check({0.5f, 1, {10, -30}});
    e.Show();
    // No time has passed since the call, so a restart from the hidden pose would show here as a
    // jump.
    check({0.5f, 1, {10, -30}});
    Step(0.3f);
    check({1, 2, {10, 20}});
    EXPECT_EQ(e.ShowDuration(), 0.2f);
}

TEST_F(UIElementTest, GroupHidesItsElementsAndDeactivatesAfterTheLongest) {
    engine::Canvas& c = MakeCanvas();
    engine::SceneObject& screen = World().CreateObject("LoadingScreen", &c.sceneObject);
    screen.SetActive(false);
    auto* group = screen.AddComponent<engine::UIElementGroup>();
    Counts counts;
    canvas = &c;
    UIElement& fast = MakeElement("Bar", true, counts, 0.2f);
    UIElement& slow = MakeElement("Backdrop", true, counts, 0.4f);
    // Both elements were created active under the canvas; moving them under the inactive screen
    // leaves their own active flags set.
    fast.sceneObject.transform.SetParent(&screen.transform);
    slow.sceneObject.transform.SetParent(&screen.transform);
    int groupHidden = 0;
    group->OnHideComplete.AddListener([&] { ++groupHidden; });

    group->Show();  // before the group's own OnCreate
    EXPECT_TRUE(group->IsVisible());
    EXPECT_TRUE(screen.ActiveInHierarchy());
    // The group's duration is the longest of its elements, not their sum of 0.6 s.
    EXPECT_FLOAT_EQ(group->ShowDuration(), 0.4f);
    Step(0.5f);
    group->Hide();
    EXPECT_FALSE(group->IsVisible());
    // 0.3 s lies between the two durations: the 0.2 s element is done, while the 0.4 s one still
    // needs the screen active.
    Step(0.3f);
    EXPECT_FALSE(fast.sceneObject.ActiveSelf());
    EXPECT_TRUE(slow.sceneObject.ActiveSelf());
    EXPECT_TRUE(screen.ActiveSelf());
    Step(0.2f);
    EXPECT_FALSE(slow.sceneObject.ActiveSelf());
    EXPECT_FALSE(screen.ActiveSelf());
    EXPECT_EQ(groupHidden, 1);
    group->ShowImmediately();
    // No frame has run since the call, so the group must bring back the screen and both elements
    // by itself.
    EXPECT_TRUE(fast.IsVisible() && slow.IsVisible() && screen.ActiveSelf());
}
