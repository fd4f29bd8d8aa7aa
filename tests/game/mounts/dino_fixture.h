#pragma once
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_button.h"
#include "game/mounts/dino_controller.h"
#include "game/mounts/dino_horn_breaker.h"
#include "game/mounts/dino_mount.h"
#include "tests/game/player/player_fixture.h"

namespace testsupport {

// The game's own Dino template in a player level: the dinosaur stands at `at` (its body on the
// spring's height over the 40 x 40 ground) facing +Z, its mount pad 2.4 m to its right.
class DinoWorldTest : public PlayerWorldTest {
protected:
    using PlayerWorldTest::PlayerWorldTest;

    static std::string DinoAt(engine::vec3 at) {
        return R"({ "id": "dino", "name": "Dinosaur", "template": "Dino", "position": [)" + std::to_string(at.x) + "," +
               std::to_string(at.y) + "," + std::to_string(at.z) + "] }";
    }

    void LoadDino(const std::string& extra = "", engine::vec3 at = {0, 1.3f, 6}, const std::string& ground = "") {
        LoadLevel(DinoAt(at) + (extra.empty() ? "" : "," + extra), {0, 1.1f, 0}, "plain", ground);
        engine::SceneObject* root = Find("Dinosaur");
        ASSERT_NE(root, nullptr);
        dino = root->GetComponent<game::DinoController>();
        mount = root->GetComponent<game::DinoMount>();
        ASSERT_NE(dino, nullptr);
        ASSERT_NE(mount, nullptr);
        horn = dino->playerTransform->GetComponent<game::DinoHornBreaker>();
        dinoBody = dino->Body();
        Step(0.5f);
    }

    void Mount() {
        mount->Mount();
        ASSERT_TRUE(mount->IsRidden());
    }
    // The way a player gets off: the hop-off button.
    void HopOff() {
        auto* button = mount->dismountTriggerGO->GetComponent<engine::UIButton>();
        ASSERT_NE(button, nullptr);
        button->OnClick.Invoke();
    }
    float MoveBlend() const { return dino->animator->GetFloat("Move Blend"); }
    // Yaw of the turning body in degrees, 0 = facing +Z, 90 = facing +X.
    float BodyYaw() const {
        const engine::vec3 f = dino->playerTransform->transform.Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    engine::vec3 DinoPosition() const { return dino->transform.Position(); }
    float RestHeight() const { return dino->playerHeight + dino->groundCheckRadius; }

    game::DinoController* dino = nullptr;
    game::DinoMount* mount = nullptr;
    game::DinoHornBreaker* horn = nullptr;
    engine::RigidBody* dinoBody = nullptr;
};

}  // namespace testsupport
