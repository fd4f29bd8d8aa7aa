/*
 * Tests a switch that is turned by pushing a certain cube onto a pad: the cube is drawn to an
 * exact spot, and on arrival the switch changes state, fires its events and recolours its lamps.
 * Load builds the scene and must come first; PlaceCube then puts the cube on or off the pad, and
 * Step lets physics and the glide run. A switch either turns once and locks the cube or toggles on
 * each visit.
 */
#include "game/devices/interactive_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/light.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

// A cube on the ground, a pad at x = 4 with its exact spot, two lamps and a stray ball.
class CubeSwitchTest : public testsupport::WorldTest {
protected:
    // The pad spans x = 3 to 5 and the spot lies off its centre, so a cube taken to the middle of
    // the pad instead would be noticed. Lamp A keeps the default colours, green for on and red for
    // off, while lamp B sets its own.
    void Load(bool toggle, float speed = 2) {
        LoadSceneText(R"({ "objects": [
          { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
          { "id": "cube", "name": "Cube", "position": [0, 0.5, 0], "components": [
              { "type": "BoxCollider", "size": [1, 1, 1] }, { "type": "RigidBody", "mass": 2 } ] },
          { "id": "ball", "name": "Ball", "position": [0, 0.5, 6], "components": [
              { "type": "SphereCollider", "radius": 0.4 }, { "type": "RigidBody" } ] },
          { "id": "pad", "name": "Pad", "position": [4, 0.5, 0], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [2, 1, 2] },
              { "type": "CubeSwitchDestination", "layers": ["Default"] } ] },
          { "id": "spot", "name": "Spot", "position": [4.2, 0.5, 0.1] },
          { "name": "Switch", "components": [ { "type": "CubeSwitch", "canToggle": )" +
                      std::string(toggle ? "true" : "false") + R"(, "movableCubeRB": "#cube:RigidBody",
              "destination": "#spot", "destinationTrigger": "#pad:CubeSwitchDestination", "attractionSpeed": )" +
                      std::to_string(speed) + R"(,
              "responders": ["#lampA:SwitchLightResponder", "#lampB:SwitchLightResponder"] } ] },
          { "id": "lampA", "name": "Lamp A", "components": [ { "type": "Light", "lightType": "Point" },
              { "type": "SwitchLightResponder", "light": "#lampA:Light" } ] },
          { "id": "lampB", "name": "Lamp B", "components": [ { "type": "Light", "lightType": "Point" },
              { "type": "SwitchLightResponder", "light": "#lampB:Light", "onColor": "#0000ff", "offColor": "#ffffff" } ] }
        ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        sw = Find("Switch")->GetComponent<CubeSwitch>();
        cube = Find("Cube")->GetComponent<engine::RigidBody>();
        lampA = Find("Lamp A")->GetComponent<engine::Light>();
        lampB = Find("Lamp B")->GetComponent<engine::Light>();
        sw->OnTurnedOn.AddListener([this] { ++ons; });
        sw->OnTurnedOff.AddListener([this] { ++offs; });
    }
    // Puts the cube at `x` on the ground, at rest.
    void PlaceCube(float x) {
        // Clearing the velocity keeps the speed of an earlier push or glide from carrying the cube
        // off its new place.
        cube->SetVelocity(vec3(0));
        cube->Teleport({x, 0.5f, 0}, engine::kIdentityRotation);
    }

    CubeSwitch* sw = nullptr;
    engine::RigidBody* cube = nullptr;
    engine::Light* lampA = nullptr;
    engine::Light* lampB = nullptr;
    int ons = 0, offs = 0;
};

TEST_F(CubeSwitchTest, LampsShowTheStateFromTheFirstFrame) {
    Load(false);
    Frame();
    EXPECT_EQ(lampA->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(lampB->color, (engine::Color{1, 1, 1, 1}));
}

// Neither ball nor cube names a layer, so the pad's layer filter cannot tell them apart and the
// switch has to go by the body. At x = 2.8 the cube reaches to 3.3, 0.3 into the pad, which starts
// the glide; the turn itself waits until the cube has arrived.
TEST_F(CubeSwitchTest, AOneShotSwitchGlidesTheCubeOntoItsSpotTurnsOnceAndLocksIt) {
    Load(false);
    Step(0.2f);
    // Another body on the pad does nothing.
    Find("Ball")->GetComponent<engine::RigidBody>()->Teleport({4, 0.5f, 0.8f}, engine::kIdentityRotation);
    Step(0.3f);
    EXPECT_FALSE(sw->IsLerping());
    EXPECT_EQ(ons, 0);

    PlaceCube(2.8f);  // touching the pad's edge
    Step(0.1f);
    EXPECT_TRUE(sw->IsLerping());
    EXPECT_EQ(ons, 0);
    Step(1.0f);
    EXPECT_FALSE(sw->IsLerping());
    EXPECT_EQ(ons, 1);
    EXPECT_TRUE(sw->GetIsOn());
    EXPECT_NEAR(glm::distance(cube->Position(), vec3(4.2f, 0.5f, 0.1f)), 0, 0.02f);
    EXPECT_EQ(lampA->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(lampB->color, (engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(cube->constraints, engine::RigidbodyConstraints::FreezeAll);

    // Locked: a push moves it no more, and the switch never turns again.
    cube->AddForce({-400, 0, 0}, engine::ForceMode::Impulse);
    // The impulse would give a free cube of mass 2 a speed of 400 / 2 = 200.
    Step(0.5f);
    EXPECT_NEAR(glm::distance(cube->Position(), vec3(4.2f, 0.5f, 0.1f)), 0, 0.02f);
    sw->TurnSwitch();
    EXPECT_EQ(ons, 1);
    EXPECT_EQ(offs, 0);
}

// The cube has to leave the pad between visits, since resting there after the glide must not flip
// the switch again. Visits 1, 2 and 3 leave it on, off and on, with one event each. The cube stays
// unfrozen, or it could not be pushed off.
TEST_F(CubeSwitchTest, AToggleFlipsEachTimeTheCubeArrivesAgain) {
    Load(true);
    Step(0.2f);
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        PlaceCube(2.8f);
        Step(1.2f);
        EXPECT_EQ(sw->GetIsOn(), visit % 2 == 1);
        EXPECT_EQ(ons + offs, visit);
        EXPECT_EQ(lampA->color, visit % 2 == 1 ? (engine::Color{0, 1, 0, 1}) : (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(cube->constraints, engine::RigidbodyConstraints::None);
        PlaceCube(-3);  // pushed off again
        Step(0.3f);
    }
}

TEST_F(CubeSwitchTest, WithoutAnAttractionSpeedTheCubeJumpsOntoItsSpotWithOneWarning) {
    for (float speed : {0.0f, -1.0f}) {
        SCOPED_TRACE(speed);
        // Both speeds run in one fixture, so log and counter are cleared before each load;
        // otherwise the second round would also count the first one's warning and turn.
        log.Clear();
        ons = 0;
        Load(false, speed);
        Step(0.2f);
        PlaceCube(2.8f);
        Step(0.2f);
        EXPECT_EQ(ons, 1);
        // The jump puts the cube on the spot outright, hence an exact comparison where the glide
        // is allowed 0.02.
        EXPECT_EQ(cube->Position(), vec3(4.2f, 0.5f, 0.1f));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no attraction speed"), 1);
    }
}

}  // namespace
}  // namespace game
