#pragma once
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/world_fixture.h"

namespace testsupport {

// A headless world with a scripted pointer and keyboard and a UI system on a screen of a known
// size; each frame starts with its input, as in the game.
class UITest : public WorldTest {
protected:
    explicit UITest(engine::HostOptions options = WithUI())
        : WorldTest(options), input(*Host().Input()), ui(*Host().UI()) {
        input.SetSource(&script);
        SetScreen({1280, 720});
    }
    static engine::HostOptions WithUI() {
        engine::HostOptions o = Bare();
        o.ui = o.input = true;
        return o;
    }
    ~UITest() override { engine::Camera::SetScreenSize(1280, 720); }

    void SetScreen(engine::vec2 size) {
        ui.SetScreenSize(size);
        engine::Camera::SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
    }
    // A screen canvas whose units are pixels at 1280 x 720, matching the screen's width.
    engine::Canvas& MakeCanvas(const std::string& name = "Canvas") {
        engine::SceneObject& o = World().CreateObject(name);
        o.AddComponent<engine::RectTransform>();
        auto* c = o.AddComponent<engine::Canvas>();
        c->referenceResolution = {1280, 720};
        c->matchWidthOrHeight = 0;
        return *c;
    }
    engine::RectTransform& MakeRect(engine::SceneObject& parent, const std::string& name,
                                    engine::vec2 anchorMin, engine::vec2 anchorMax,
                                    engine::vec2 position, engine::vec2 size,
                                    engine::vec2 pivot = engine::vec2(0.5f)) {
        engine::SceneObject& o = World().CreateObject(name, &parent);
        auto* rt = o.AddComponent<engine::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return *rt;
    }
    void Tap(engine::vec2 p) {
        script.PointerDown(p);
        Frame();
        script.PointerUp(p);
        Frame();
    }

    engine::ScriptedInput script;
    engine::InputSystem& input;
    engine::UISystem& ui;
};

}  // namespace testsupport
