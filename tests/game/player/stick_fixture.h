#pragma once
#include <string>

#include "engine/core/layers.h"
#include "engine/assets/project_settings.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "game/player/input_manager.h"
#include "game/player/on_screen_stick.h"
#include "tests/engine/ui/ui_fixture.h"

namespace testsupport {

// The input manager with a touch stick on a screen canvas of two pixels per unit (2560 x 1440
// against a 1280 x 720 reference), a button in the top-right corner and a camera looking down
// +Z. A trigger box on the ignored "Props" layer sits on the left of the view.
class StickTest : public UITest {
protected:
    static constexpr float kRadiusPixels = 200;  // ring of 200 units, two pixels per unit

    void LoadStick(const std::string& stickType, const std::string& stickRect,
                   const std::string& stickExtra = "") {
        SetScreen({2560, 1440});
        engine::Layers::SetName(15, "Props");
        LoadSceneText(R"({ "objects": [
          { "id": "cam", "name": "Camera", "components": [ { "type": "Camera" } ] },
          { "name": "WorldPanel", "position": [-4.5, 0, 5], "layer": "Props", "components": [
              { "type": "BoxCollider", "size": [3, 3, 1], "isTrigger": true } ] },
          { "id": "canvas", "name": "Canvas", "components": [ { "type": "RectTransform" },
              { "type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0 } ] },
          { "id": "button", "name": "Button", "parent": "canvas", "components": [
              { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                "sizeDelta": [200, 100] },
              { "type": "UIImage" }, { "type": "UIButton" } ] },
          { "id": "stick", "name": "Stick", "parent": "canvas", "components": [
              { "type": "RectTransform", )" + stickRect + R"( },
              { "type": ")" + stickType + R"(", "background": "#ring:RectTransform",
                "handle": "#knob:RectTransform", "ignoreLayers": ["Props"] } )" + stickExtra + R"( ] },
          { "id": "ring", "name": "Ring", "parent": "stick", "components": [
              { "type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                "pivot": [0, 0], "sizeDelta": [200, 200] },
              { "type": "UIImage" } ] },
          { "id": "knob", "name": "Knob", "parent": "ring", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [9, 9],
                "sizeDelta": [80, 80] },
              { "type": "UIImage" } ] },
          { "id": "input", "name": "Input", "components": [
              { "type": "InputManager", "joystick": "#stick", "currentMoveInput": "UI_Joystick" } ] }
        ] })");
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        manager = game::InputManager::Instance.Get();
        stick = Find("Stick")->GetComponent<game::OnScreenStick>();
        ring = stick->background.Get();  // a floating stick's ring is hidden, so not found by name
        knob = stick->handle.Get();
        button = Find("Button")->GetComponent<engine::UIButton>();
        camera = Find("Camera")->GetComponent<engine::Camera>();
        button->OnClick.AddListener([this] { ++clicks; });
        Frame();  // the stick's start
    }

    int clicks = 0;
    game::InputManager* manager = nullptr;
    game::OnScreenStick* stick = nullptr;
    engine::RectTransform* ring = nullptr;
    engine::RectTransform* knob = nullptr;
    engine::UIButton* button = nullptr;
    engine::Camera* camera = nullptr;
};

}  // namespace testsupport
