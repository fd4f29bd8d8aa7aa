/*
 * Tests a switch that turns a handle's rotation into a running value, and the parts that work with
 * it: a door, a sliding platform, a resource spawner and a spring that winds the value back. The
 * switch tests pose the handle frame by frame and invoke the volumes' enter and exit events by
 * hand, so nothing has to move into a trigger. The spawner tests skip the handle and invoke the
 * delta event directly. Frames matter: the switch picks up a new pose as a frame runs, and the
 * spawner allows one drop per frame.
 */
#include "game/devices/rotation_switch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/common/custom_trigger.h"
#include "game/devices/rotation_listeners.h"
#include "game/devices/rotation_resource_spawner.h"
#include "game/resources/spawnable_resource.h"
#include "tests/game/resources/resource_fixture.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::vec3;

// A switch whose handle the test turns by hand, a positive and a negative volume whose entries
// the test reports, a door on the value and a platform sliding from (0, 0, 0) to (10, 0, 0).
const char* kSwitch = R"(
  { "id": "sw", "name": "Switch", "components": [
      { "type": "RotationSwitch", "pushingSwitch": "#handle", "rb": "#handle:RigidBody", %CAPPED%
        "positiveTriggers": ["#pos:CustomTrigger"], "negativeTriggers": ["#neg:CustomTrigger"] } ] },
  { "id": "handle", "name": "Handle", "components": [
      { "type": "BoxCollider", "size": [2, 0.3, 0.3] },
      { "type": "RigidBody", "useGravity": false, "constraints": ["FreezePosition", "FreezeRotationX", "FreezeRotationZ"] } ] },
  { "id": "pos", "name": "Positive", "position": [0, 0, 20], "components": [
      { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger", "layers": ["Default"] } ] },
  { "id": "neg", "name": "Negative", "position": [0, 0, 30], "components": [
      { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger", "layers": ["Default"] } ] },
  { "id": "door", "name": "Door", "components": [
      { "type": "InteractiveCappedRotation", "rotationSwitch": "#sw:RotationSwitch", "rotatingTransform": "#door",
        "minRotation": [0, 0, 0], "maxRotation": [0, 90, 0] } ] },
  { "id": "lift", "name": "Lift", "components": [
      { "type": "InteractivePositionPlatform", "rotationSwitch": "#sw:RotationSwitch", "platform": "#lift",
        "startTransform": "#a", "endTransform": "#b" } ] },
  { "id": "a", "name": "A" }, { "id": "b", "name": "B", "position": [10, 0, 0] })";

class RotationSwitchTest : public testsupport::WorldTest {
protected:
    void Load(bool capped = false, const std::string& extra = "") {
        std::string text = kSwitch;
        // The replaced text stands in the middle of the switch's fields, so whatever goes in must
        // end with a comma; the 8 is the length of the placeholder. With no range given, the tests
        // count on one from 0 to 720.
        text.replace(text.find("%CAPPED%"), 8, std::string(capped ? R"("capped": true,)" : "") + extra);
        LoadSceneText("{ \"objects\": [" + text + "] }");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        sw = Find("Switch")->GetComponent<RotationSwitch>();
        handle = Find("Handle");
        body = handle->GetComponent<engine::RigidBody>();
        sw->OnValueChanged.AddListener([this](float v) { values.push_back(v); });
        sw->OnDeltaValueChanged.AddListener([this](float d) { deltas.push_back(d); });
        sw->OnRelease.AddListener([this] { ++releases; });
        Frame();
    }
    // The event carries a null argument, so the switch cannot rely on who entered.
    void Enter(const char* volume) { Find(volume)->GetComponent<CustomTrigger>()->OnEnter.Invoke(nullptr); }
    void Exit(const char* volume) { Find(volume)->GetComponent<CustomTrigger>()->OnExit.Invoke(nullptr); }
    // Turns the handle `degrees` further about the up axis over `frames` frames.
    void Turn(float degrees, int frames) {
        for (int i = 0; i < frames; ++i) {
            // yaw lives in the fixture, so one Turn goes on where the last ended. A turn is cut
            // into small steps because a pose at 360 degrees is the same as at 0: done in one
            // frame, a full circle would look like no turn at all.
            yaw += degrees / static_cast<float>(frames);
            handle->transform.SetRotation(engine::AngleAxis(yaw, engine::axis::Up));
            Frame();
        }
    }

    RotationSwitch* sw = nullptr;
    SceneObject* handle = nullptr;
    engine::RigidBody* body = nullptr;
    float yaw = 0;
    std::vector<float> values, deltas;
    int releases = 0;
};

// Of a range of 720 degrees, 360 gives 0.5, which puts the door at 45 of its 90 degrees and the
// lift at 5 of 10. After 900 degrees the value is 900 / 720 = 1.25, while the door and lift hold
// at 90 and 10.
TEST_F(RotationSwitchTest, AFullCircleInAPositiveVolumeAdds360AndListenersHoldTheirEndPoses) {
    Load();
    Enter("Positive");
    Turn(360, 36);
    EXPECT_NEAR(sw->GetCurValue(), 360, 0.05f);
    EXPECT_NEAR(sw->GetSwitchValue(), 0.5f, 1e-4f);
    for (float d : deltas) EXPECT_NEAR(std::abs(d), 10, 0.01f);
    EXPECT_NEAR(Find("Door")->transform.LocalEulerAngles().y, 45, 0.05f);
    EXPECT_NEAR(Find("Lift")->transform.Position().x, 5, 0.01f);
    Turn(360, 36);
    EXPECT_NEAR(sw->GetSwitchValue(), 1, 1e-4f);
    // Past the range the value goes on, unclamped; the door and the lift stay at their ends.
    Turn(180, 18);
    EXPECT_NEAR(values.back(), 1.25f, 1e-3f);
    EXPECT_NEAR(Find("Door")->transform.LocalEulerAngles().y, 90, 0.05f);
    EXPECT_NEAR(Find("Lift")->transform.Position().x, 10, 1e-4f);

    // Either way round the handle goes, a negative volume counts down; positive wins in both.
    Exit("Positive");
    Enter("Negative");
    // The handle turns 90 back in the negative volume, giving 900 - 90 = 810. With both volumes
    // entered the positive one decides, so the next 90 bring it back to 900.
    Turn(-90, 9);
    EXPECT_NEAR(sw->GetCurValue(), 810, 0.05f);
    Enter("Positive");
    Turn(90, 9);
    EXPECT_NEAR(sw->GetCurValue(), 900, 0.05f);
    // Outside every volume a coasting handle still reports its turns, but the value stays.
    Exit("Positive");
    Exit("Negative");
    const size_t reported = values.size();
    Turn(30, 3);
    EXPECT_NEAR(sw->GetCurValue(), 900, 0.05f);
    EXPECT_GT(values.size(), reported);
}

// Frozen means the body is kinematic. Inside the positive volume alone the handle is free at 300
// and held at 720; inside the negative alone it is free at 720 and held at 0. Inside both it is
// held at either limit, even though one direction would still be open there.
TEST_F(RotationSwitchTest, ACappedHandleTurnsOnlyWhereItsVolumesAndLimitsAllow) {
    Load(true);
    struct Case {
        bool positive, negative;
        float value;
        bool frozen;
    };
    const Case cases[] = {
        {false, false, 300, true},  {true, false, 300, false}, {true, false, 720, true},
        {false, true, 720, false},  {false, true, 0, true},    {false, true, 300, false},
        {true, true, 300, false},   {true, true, 720, true},   {true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "positive " << c.positive << " negative " << c.negative << " value "
                                        << c.value);
        if (c.positive) Enter("Positive");
        if (c.negative) Enter("Negative");
        // The value is set without turning the handle, so each row tests the volumes and limits by
        // themselves.
        sw->SetCurValue(c.value);
        Frame();
        EXPECT_EQ(body->IsKinematic(), c.frozen);
        if (c.positive) Exit("Positive");
        if (c.negative) Exit("Negative");
    }
}

// The body is made kinematic by hand and stays so outside the volumes; entering one frees it. The
// switch's own poses then run 30, 32, 34 and 36 degrees, ending 4 from the 40 pose and 54 from the
// 90 pose.
TEST_F(RotationSwitchTest, AnUncappedHandleIsFreedWhenThePlayerComesAndSnapsIntoPlaceOnRelease) {
    Load(false, R"("canSnap": true, "snappingEulers": [[0, 90, 0], [0, 40, 0]], "snapLerpDuration": 0.5,)");
    body->SetKinematic(true);
    Frame();
    EXPECT_TRUE(body->IsKinematic());
    Enter("Positive");
    Frame();
    EXPECT_FALSE(body->IsKinematic());

    // The switch's own pose snaps: a handle of its own object.
    sw->pushingSwitch = &sw->sceneObject;
    Frame();
    Frame();
    for (int i = 0; i < 4; ++i) {
        sw->transform.SetLocalEulerAngles({0, 30.0f + 2.0f * static_cast<float>(i), 0});
        Frame();
    }
    EXPECT_TRUE(sw->IsPushing());
    EXPECT_EQ(releases, 0);
    Frame();  // the turn of the last frame still counts
    Frame();  // still for two frames: the release check waits its delay
    Step(0.05f);
    EXPECT_EQ(releases, 1);
    // 36 degrees is within 5 of no pose of the list but the second: it eases there and stops.
    const float snapping = sw->transform.LocalEulerAngles().y;
    EXPECT_GT(snapping, 36);
    EXPECT_LT(snapping, 40);
    // This outlasts the snap's duration of 0.5 seconds, so the pose must have reached 40 and not
    // run past it.
    Step(0.6f);
    EXPECT_NEAR(sw->transform.LocalEulerAngles().y, 40, 1e-3f);
    EXPECT_FALSE(body->IsKinematic());
}

// With min and max both 90, scaling by max - min would divide by zero. The value acts as a step
// instead: 45 lies below 90 and gives 0, while 45 + 90 = 135 lies above and gives 1. The values
// reported on the way are checked too, not just the last.
TEST_F(RotationSwitchTest, AnEmptyRangeWarnsOnceAndNeverHandsListenersANumberThatIsNot) {
    Load(false, R"("minValue": 90, "maxValue": 90,)");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "same min and max"), 1);
    Enter("Positive");
    Turn(45, 3);
    EXPECT_EQ(values.back(), 0.0f);
    Turn(90, 3);
    EXPECT_EQ(values.back(), 1.0f);
    for (float v : values) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(Find("Lift")->transform.Position().x, 10, 1e-4f);
}

// ---------------------------------------------------------------------------------------------

class RotationSpawnerTest : public testsupport::ResourceWorld {
protected:
    // fields comes last in the spawner's object, so it must not end with a comma. The template is
    // written before the scene loads because the resource pool names it.
    void Load(const std::string& fields) {
        WriteAsset("templates/GrassTuft.json", R"({ "objects": [ { "name": "GrassTuft", "id": "t", "components": [
            { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
            { "type": "SpawnableResource", "resourceElement": { "resource": "@data/grass.json", "amount": 2 },
              "spawnableResourceScriptable": "@data/grass_tuft.json", "resourceCollider": "#t:BoxCollider" } ] } ] })");
        Scene(R"({ "id": "sw", "name": "Switch", "components": [ { "type": "RotationSwitch" } ] },
                 { "name": "Spawner", "position": [4, 0, 4], "components": [ { "type": "InteractiveRotationResourceSpawner",
                     "rotationSwitch": "#sw:RotationSwitch", "resourceToSpawn": "@data/grass_tuft.json",
                     "spawnRadius": 0.5, "spawnAngleThreshold": 90, )" + fields + R"( } ] })",
              R"([ { "resourceScriptable": "@data/grass_tuft.json", "resourcePool": { "pooledObject": "GrassTuft" } } ])");
        sw = Get<RotationSwitch>("Switch");
        spawner = Get<InteractiveRotationResourceSpawner>("Spawner");
        spawner->OnCapReached.AddListener([this] { ++capReached; });
        spawner->OnCapAvailable.AddListener([this] { ++capAvailable; });
        Frame();
    }
    // Every tuft standing in the level now.
    std::vector<SpawnableResource*> Standing() {
        std::vector<SpawnableResource*> out;
        World().FindAllOfType(out);
        return out;
    }
    void Deplete(SpawnableResource& r) {
        r.GatherResourceOneGo();
        Frame();
    }

    RotationSwitch* sw = nullptr;
    InteractiveRotationResourceSpawner* spawner = nullptr;
    int capReached = 0, capAvailable = 0;
};

// Turns count by size, so -60 and 400 make 460 and the next threshold is 460 + 90 = 550. The 200
// in the same frame drops nothing, but it still brings the total to 660; that is why 1 more degree
// in the next frame is enough for the second drop.
TEST_F(RotationSpawnerTest, OneDropPerFrameWhateverTheTurnAndTheNextThresholdFromTheNewTotal) {
    Load(R"("maxCap": 5)");
    sw->OnDeltaValueChanged.Invoke(-60);
    EXPECT_EQ(spawner->SpawnedCount(), 0);
    Frame();
    sw->OnDeltaValueChanged.Invoke(400);  // one big turn
    EXPECT_EQ(spawner->SpawnedCount(), 1);
    EXPECT_NEAR(spawner->CurSpawnThreshold(), 460 + 90, 1e-3f);
    sw->OnDeltaValueChanged.Invoke(200);  // reported again within the same frame
    EXPECT_EQ(spawner->SpawnedCount(), 1);
    Frame();
    sw->OnDeltaValueChanged.Invoke(1);
    EXPECT_EQ(spawner->SpawnedCount(), 2);
    const auto standing = Standing();
    ASSERT_EQ(standing.size(), 2u);
    for (SpawnableResource* r : standing)
        EXPECT_LE(glm::distance(r->transform.Position(), vec3(4, 0, 4)), 0.5f + 1e-4f);
}

// Each turn of 100 passes the next threshold, 90 and then 190, so two drops fill the cap of 2. The
// third turn finds it full and reports that once; the 500 after it neither drops nor reports
// again.
TEST_F(RotationSpawnerTest, TheCapFreesAPlaceForEachDepletedDropAndNeverCountsBelowZero) {
    Load(R"("maxCap": 2)");
    for (int i = 0; i < 2; ++i) {
        sw->OnDeltaValueChanged.Invoke(100);
        Frame();
    }
    ASSERT_EQ(spawner->SpawnedCount(), 2);
    sw->OnDeltaValueChanged.Invoke(100);  // the cap is noticed on the first turn at full count
    EXPECT_TRUE(spawner->ReachedCap());
    EXPECT_EQ(capReached, 1);
    Frame();
    sw->OnDeltaValueChanged.Invoke(500);
    EXPECT_EQ(capReached, 1);
    EXPECT_EQ(Standing().size(), 2u);

    Deplete(*Standing()[0]);
    EXPECT_FALSE(spawner->ReachedCap());
    EXPECT_EQ(capAvailable, 1);
    EXPECT_EQ(spawner->SpawnedCount(), 1);

    // A reset forgets what stands: its depletion later takes no place from the new ones.
    spawner->ResetSpawnables();
    EXPECT_EQ(spawner->SpawnedCount(), 0);
    EXPECT_EQ(capAvailable, 2);
    // Standing is called once for the loop, so it walks a list taken beforehand and gathering does
    // not disturb it. The reset has forgotten these drops, so the count must stay at 0 and not go
    // to -1.
    for (SpawnableResource* r : Standing()) Deplete(*r);
    EXPECT_EQ(spawner->SpawnedCount(), 0);
    Frame();
    sw->OnDeltaValueChanged.Invoke(100);
    EXPECT_EQ(spawner->SpawnedCount(), 1);
}

// With canRespawn off, a depleted drop keeps its place: the count stays 1, so the cap of 1 is met
// on the next turn with nothing standing. ResetSpawnables clears the count and drops begin again.
TEST_F(RotationSpawnerTest, WithoutRespawningItStopsForGoodUntilReset) {
    Load(R"("maxCap": 1, "canRespawn": false)");
    sw->OnDeltaValueChanged.Invoke(100);
    Frame();
    Deplete(*Standing()[0]);
    EXPECT_EQ(spawner->SpawnedCount(), 1);
    sw->OnDeltaValueChanged.Invoke(100);
    EXPECT_TRUE(spawner->ReachedCap());
    Frame();
    sw->OnDeltaValueChanged.Invoke(100);
    EXPECT_TRUE(Standing().empty());
    spawner->ResetSpawnables();
    Frame();
    sw->OnDeltaValueChanged.Invoke(100);
    EXPECT_EQ(Standing().size(), 1u);
}

// ---------------------------------------------------------------------------------------------

class CounterRotationTest : public testsupport::WorldTest {
protected:
    void Load(float resetSpeed) {
        LoadSceneText(R"({ "objects": [
          { "id": "sw", "name": "Switch", "components": [
              { "type": "RotationSwitch", "pushingSwitch": "#handle", "rb": "#handle:RigidBody", "minValue": 10 } ] },
          { "id": "handle", "name": "Handle", "components": [
              { "type": "BoxCollider", "size": [2, 0.3, 0.3] },
              { "type": "RigidBody", "useGravity": false, "constraints": ["FreezePosition", "FreezeRotationX", "FreezeRotationZ"] } ] },
          { "id": "sensor", "name": "Sensor", "components": [
              { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger", "layers": ["Default"] } ] },
          { "name": "Spring", "components": [ { "type": "CounterRotationSwitch", "rotationSwitch": "#sw:RotationSwitch",
              "playerSensorTrigger": "#sensor:CustomTrigger", "resetSpeed": )" + std::to_string(resetSpeed) + R"(,
              "durationBeforeResetting": 0.5 } ] } ] })");
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0);
        sw = Find("Switch")->GetComponent<RotationSwitch>();
        handle = Find("Handle");
        body = handle->GetComponent<engine::RigidBody>();
        sensor = Find("Sensor")->GetComponent<CustomTrigger>();
        Frame();
        // Pose and value are both brought to 190 so that they agree before the wind-back starts;
        // with minValue at 10 it has 180 degrees to go. No volumes are wired to this switch, so
        // posing the handle does not change the value by itself.
        handle->transform.SetLocalEulerAngles({0, 190, 0});
        sw->SetCurValue(190);
        Frame();
        Frame();
    }
    RotationSwitch* sw = nullptr;
    SceneObject* handle = nullptr;
    engine::RigidBody* body = nullptr;
    CustomTrigger* sensor = nullptr;
};

// 1.45 seconds after the exit, 0.95 of them are past the delay, so the value is about 190 - 85.5 =
// 104.5. The body is kinematic while it winds. After the second exit, the delay and the remaining
// 94.5 degrees take about 1.55 seconds, well inside the 3 allowed, and the end value is compared
// exactly.
TEST_F(CounterRotationTest, WindsBackAtItsSpeedAfterTheDelayAndEndsExactlyAtTheStart) {
    Load(90);
    sensor->OnExit.Invoke(nullptr);
    Step(0.45f);
    EXPECT_EQ(sw->GetCurValue(), 190);
    Step(1.0f);  // half a second of delay, then a second at 90 degrees a second
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_NEAR(sw->GetCurValue(), 190 - 90 * 0.95f, 3.0f);
    EXPECT_TRUE(log.Contains("startValue: 190"));
    // Coming back stops it where it is.
    sensor->OnEnter.Invoke(nullptr);
    const float held = sw->GetCurValue();
    Step(0.5f);
    EXPECT_EQ(sw->GetCurValue(), held);
    sensor->OnExit.Invoke(nullptr);
    Step(3);
    EXPECT_EQ(sw->GetCurValue(), 10);
    EXPECT_NEAR(handle->transform.LocalEulerAngles().y, 10, 1e-3f);
    EXPECT_FALSE(body->IsKinematic());
}

// 0.52 seconds is just past the delay of 0.5, which leaves no time for a gradual wind-back: value
// and handle have to be at 10 already, and the body free again.
TEST_F(CounterRotationTest, WithoutAPositiveSpeedTheWindBackEndsAtOnce) {
    for (float speed : {0.0f, -20.0f}) {
        SCOPED_TRACE(speed);
        Load(speed);
        sensor->OnExit.Invoke(nullptr);
        Step(0.52f);
        EXPECT_EQ(sw->GetCurValue(), 10);
        EXPECT_NEAR(handle->transform.LocalEulerAngles().y, 10, 1e-3f);
        EXPECT_FALSE(body->IsKinematic());
    }
}

}  // namespace
}  // namespace game
