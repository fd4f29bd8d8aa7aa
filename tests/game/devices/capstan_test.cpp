#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/devices/rotation_listeners.h"
#include "game/devices/rotation_switch.h"
#include "tests/game/player/player_fixture.h"

namespace game {
namespace {

using engine::vec2;
using engine::vec3;

// A capstan as the levels build it: a hub free to turn about the vertical with two crossing bars
// at the player's waist, a positive volume around it, and a deck spinning with it.
class CapstanTest : public testsupport::PlayerWorldTest {
protected:
    void Load() {
        LoadLevel(R"(
          { "id": "hub", "name": "Capstan", "layer": "Props", "position": [0, 0, 4], "components": [
              { "type": "CapsuleCollider", "radius": 0.25, "height": 2, "center": [0, 1, 0] },
              { "type": "RigidBody", "mass": 4, "angularDrag": 6, "useGravity": false,
                "constraints": ["FreezePosition", "FreezeRotationX", "FreezeRotationZ"] },
              { "type": "RotationSwitch", "pushingSwitch": "#hub", "rb": "#hub:RigidBody",
                "positiveTriggers": ["#capstanRing:CustomTrigger"] } ] },
          { "name": "Bar A", "parent": "hub", "layer": "Props", "position": [0, 1, 0], "components": [
              { "type": "BoxCollider", "size": [3.2, 0.3, 0.3] } ] },
          { "name": "Bar B", "parent": "hub", "layer": "Props", "position": [0, 1, 0], "components": [
              { "type": "BoxCollider", "size": [0.3, 0.3, 3.2] } ] },
          { "id": "capstanRing", "name": "Capstan Ring", "layer": "Triggers", "position": [0, 1, 4], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [5, 2, 5] }, { "type": "CustomTrigger", "layers": ["Player"] } ] },
          { "id": "deck", "name": "Deck", "position": [8, 0, 4], "components": [
              { "type": "InteractiveRotationPlatform", "rotationSwitch": "#hub:RotationSwitch",
                "platformTransform": "#deck", "rotationSpeed": 0.5, "canSnap": true,
                "snappingEulers": [[0, 0, 0], [0, 90, 0], [0, 180, 0], [0, 270, 0]], "snappingThreshold": 45.1,
                "snapLerpDuration": 0.3 } ] })",
                  {0, 1.1f, 1.2f});
        capstan = Find("Capstan")->GetComponent<RotationSwitch>();
        Step(0.3f);
    }
    // Steers round the hub at `radius`, the stick following the circle's tangent.
    void Circle(float seconds, float radius) {
        const vec3 hub{0, 0, 4};
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            vec3 out = PlayerPosition() - hub;
            out.y = 0;
            const float d = glm::length(out);
            out = d > 1e-3f ? out / d : vec3(0, 0, -1);
            const vec3 tangent{-out.z, 0, out.x};
            const vec3 dir = glm::normalize(tangent + out * (radius - d) * 2.0f);
            SetStick(vec2(dir.x, dir.z));
            Frame();

        }
        SetStick({0, 0});
    }
    RotationSwitch* capstan = nullptr;
};

TEST_F(CapstanTest, WalkingRoundTheCapstanTurnsItAndTheDeckSnapsWhenThePlayerStops) {
    Load();
    EXPECT_EQ(capstan->GetCurValue(), 0.0f);
    Circle(8, 1.1f);
    EXPECT_GT(capstan->GetCurValue(), 180.0f);  // half a turn at least, pushed by the player alone
    // Let go, the handle coasts a little and comes to rest; the value stays and the deck has
    // eased into a quarter turn.
    Step(2);
    EXPECT_TRUE(capstan->IsReleased());
    const float value = capstan->GetCurValue();
    Step(1);
    EXPECT_EQ(capstan->GetCurValue(), value);
    const float yaw = Find("Deck")->transform.LocalEulerAngles().y;
    const float quarter = std::fmod(yaw + 1.0f, 90.0f);
    EXPECT_NEAR(quarter, 1.0f, 0.05f) << yaw;
}

}  // namespace
}  // namespace game
