#pragma once
#include <filesystem>
#include <string>

#include "engine/assets/project_settings.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "game/player/input_manager.h"
#include "game/player/on_screen_stick.h"
#include "game/player/rigid_player_controller.h"
#include "tests/support/world_fixture.h"

namespace testsupport {

// A level built around the game's own Player template (and, on request, its LevelCamera
// template) on the project's real layers and physics settings. The move input comes from a touch
// stick whose value the test sets directly, so any deflection can be asked for.
class PlayerWorldTest : public WorldTest {
protected:
    explicit PlayerWorldTest(const engine::HostOptions& options = Bare()) : WorldTest(options) {
        namespace fs = std::filesystem;
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~PlayerWorldTest() override {
        // The links point into the source tree: take them away before the temporary folder goes.
        std::error_code ec;
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts"})
            std::filesystem::remove(assetsDir / dir, ec);
    }

    // Ground is a 40 x 40 box whose top is at y = 0 unless `ground` replaces it. `camera` is
    // either a plain camera looking down +Z from behind, or "LevelCamera" for the game's rig.
    void LoadLevel(const std::string& extraObjects = "", engine::vec3 playerAt = {0, 1.1f, 0},
                   const std::string& camera = "plain", const std::string& ground = "") {
        const std::string groundJson = !ground.empty() ? ground : R"(
          { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
              { "type": "BoxCollider", "size": [40, 1, 40] } ] })";
        const std::string cameraJson = camera == "LevelCamera"
            ? R"({ "name": "Level Camera", "template": "LevelCamera" })"
            : R"({ "id": "cam", "name": "Camera", "position": [0, 9, -8], "rotation": [45, 0, 0],
                   "components": [ { "type": "Camera" } ] })";
        LoadSceneText(R"({ "objects": [ )" + groundJson + "," + cameraJson + R"(,
          { "id": "canvas", "name": "Canvas", "components": [ { "type": "RectTransform" },
              { "type": "Canvas" } ] },
          { "id": "stick", "name": "Stick", "parent": "canvas", "components": [
              { "type": "RectTransform" },
              { "type": "FixedJoystick", "background": "#ring:RectTransform",
                "handle": "#knob:RectTransform" } ] },
          { "id": "ring", "name": "Ring", "parent": "stick", "components": [ { "type": "RectTransform" } ] },
          { "id": "knob", "name": "Knob", "parent": "ring", "components": [ { "type": "RectTransform" } ] },
          { "name": "Input", "components": [
              { "type": "InputManager", "joystick": "#stick", "currentMoveInput": "UI_Joystick" } ] },
          { "name": "Upgrades", "components": [ { "type": "VacuumUpgradesManager",
              "upgrades": [ "@data/upgrades/vacuum_1.json", "@data/upgrades/vacuum_2.json" ] } ] },
          { "name": "Level Systems", "template": "LevelSystems" },
          { "id": "player", "name": "Player", "template": "Player", "position": [)" +
                      std::to_string(playerAt.x) + "," + std::to_string(playerAt.y) + "," +
                      std::to_string(playerAt.z) + "] }" +
                      (extraObjects.empty() ? "" : "," + extraObjects) + "] }");
        player = game::RigidPlayerController::Instance.Get();
        stick = Find("Stick")->GetComponent<game::OnScreenStick>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(stick, nullptr);
        body = player->Body();
    }

    void SetStick(engine::vec2 value) { stick->input = value; }
    engine::vec3 PlayerPosition() const { return player->transform.Position(); }
    engine::SceneObject& Model() const { return *player->playerTransform.Get(); }

    game::RigidPlayerController* player = nullptr;
    game::OnScreenStick* stick = nullptr;
    engine::RigidBody* body = nullptr;
};

}  // namespace testsupport
