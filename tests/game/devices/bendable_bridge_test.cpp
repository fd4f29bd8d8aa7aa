/*
 * Checks that a bridge sags under whoever walks on it, by reading the three keys of its deformer
 * curve and the height of its deck planks. The scene links a trigger volume, the curve, a walker
 * and the bending component. Tests invoke the trigger's enter and exit events by hand and move the
 * walker directly, so the volume's own detection plays no part. A frame must run after each move
 * before the curve is read, and one more before the planks have followed it.
 */
#include "game/devices/bendable_bridge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/deformers.h"
#include "game/common/custom_trigger.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

// An 8 m bridge along X from x = 2 to x = 10, sagging up to 40 cm, with two deck pieces, and a
// walker the test places.
class BendableBridgeTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        LoadSceneText(R"({ "objects": [
          { "id": "bridge", "name": "Bridge", "position": [6, 3, 0], "components": [
              { "type": "MeshRenderer", "mesh": "box", "size": [8, 0.2, 2] },
              { "type": "CurveDeformer", "axis": "X", "maxDeviation": 40 },
              { "type": "BridgeDeck", "deformer": "#bridge:CurveDeformer", "pieces": ["#mid", "#end"] } ] },
          { "id": "mid", "name": "Middle Plank", "parent": "bridge", "components": [ { "type": "BoxCollider", "size": [1, 0.2, 2] } ] },
          { "id": "end", "name": "End Plank", "parent": "bridge", "position": [-4, 0, 0], "components": [
              { "type": "BoxCollider", "size": [1, 0.2, 2] } ] },
          { "id": "volume", "name": "Volume", "position": [6, 4, 0], "components": [
              { "type": "BoxCollider", "isTrigger": true, "size": [8, 2, 2] }, { "type": "CustomTrigger" } ] },
          { "id": "walker", "name": "Walker", "position": [0, 4, 0] },
          { "name": "Sag", "components": [ { "type": "BendableBridge", "trigger": "#volume:CustomTrigger",
              "mod": "#bridge:CurveDeformer", "characterTransform": "#walker", "smooth": 0.5 } ] } ] })");
        // A failure here ends the test before its body runs, so a scene with broken references
        // isn't used through null pointers.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        bridge = Find("Sag")->GetComponent<BendableBridge>();
        curve = Find("Bridge")->GetComponent<engine::CurveDeformer>();
        trigger = Find("Volume")->GetComponent<CustomTrigger>();
        walker = Find("Walker");
        Frame();
    }
    void WalkTo(float x) {
        walker->transform.SetPosition({x, 4, 0.3f});
        Frame();
    }
    // The lowest point of the curve and where it is.
    std::pair<float, float> Deepest() const {
        // Starts at zero and takes only lower values, so a straight curve gives {0, 0}, and so
        // would one that bulges upward. The samples are 0.001 apart, which is 8 mm of the bridge.
        std::pair<float, float> best{0, 0};
        for (int i = 0; i <= 1000; ++i) {
            const float t = static_cast<float>(i) / 1000;
            if (curve->Evaluate(t) < best.first) best = {curve->Evaluate(t), t};
        }
        return best;
    }

    BendableBridge* bridge = nullptr;
    engine::CurveDeformer* curve = nullptr;
    CustomTrigger* trigger = nullptr;
    engine::SceneObject* walker = nullptr;
};

TEST_F(BendableBridgeTest, ThePlayerBendsItFullyAtMidSpanNotAtAllAtTheEndsAndItStraightensOnLeaving) {
    EXPECT_EQ(Deepest().first, 0.0f);
    trigger->OnEnter.Invoke(nullptr);
    struct Case {
        float x, alpha, depth;
    };
    const float full = -0.4f;
    // Alpha is (x - 2) / 8, held between 0 and 1 off the bridge. Depth follows a sine ease from
    // the nearer end to mid-span: x = 4 is half way there and gives half the sag, while x = 9 is a
    // quarter of the way from the far end and gives about -0.059.
    const Case cases[] = {
        {6, 0.5f, full}, {4, 0.25f, full / 2}, {9, 0.875f, full * (1 - std::cos(glm::pi<float>() * 0.25f)) / 2},
        {2, 0, 0}, {10, 1, 0}, {-3, 0, 0}, {14, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        WalkTo(c.x);
        const engine::CurveKey& key = curve->Key(1);
        EXPECT_NEAR(key.value, c.depth, 1e-5f);
        // The middle key stays 0.001 away from both ends, so at x = 2 it sits at 0.001 and not on
        // top of the first key. The slopes divide by alpha and by 1 - alpha, which must not become
        // zero.
        EXPECT_NEAR(key.time, std::clamp(c.alpha, 0.001f, 0.999f), 1e-5f);
        EXPECT_NEAR(curve->Evaluate(key.time), c.depth, 1e-5f);
        EXPECT_EQ(curve->Evaluate(0), 0.0f);
        EXPECT_EQ(curve->Evaluate(1), 0.0f);
        // Looks at the whole curve, since the slopes could make it dip below its middle key even
        // where the key itself is right.
        EXPECT_GE(Deepest().first, full - 0.02f);
    }
    // Straight again in the very frame the player leaves.
    WalkTo(6);
    EXPECT_NEAR(Deepest().first, full, 0.01f);
    trigger->OnExit.Invoke(nullptr);
    Frame();
    EXPECT_EQ(Deepest().first, 0.0f);
    // Deepest() can't see an upward bulge, so the keys are checked as well.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(curve->Key(i).value, 0.0f);
}

TEST_F(BendableBridgeTest, TheKeysFollowTheSlopesToThePlayerAndTheDeckSinksWithTheBend) {
    for (float alpha : {0.3f, 0.5f, 0.8f}) {
        SCOPED_TRACE(alpha);
        // Called directly, it writes the keys at once, without the trigger or a frame.
        bridge->SetPos(curve, alpha);
        const float h = curve->Key(1).value;
        // The end keys point straight at the middle key, which has half that slope on each side.
        // With alpha = 0.5 and h = -0.4 the four slopes are -0.8, -0.4, 0.4 and 0.8.
        EXPECT_NEAR(curve->Key(0).outTangent, h / alpha, 1e-4f);
        EXPECT_NEAR(curve->Key(1).inTangent, 0.5f * h / alpha, 1e-4f);
        EXPECT_NEAR(curve->Key(1).outTangent, 0.5f * h / (alpha - 1), 1e-4f);
        EXPECT_NEAR(curve->Key(2).inTangent, -h / (1 - alpha), 1e-4f);
        EXPECT_NEAR(curve->Key(2).outTangent, 0, 1e-6f);
    }
    EXPECT_EQ(BendableBridge::easeInOutSine(2, 6, 0), 2.0f);
    EXPECT_NEAR(BendableBridge::easeInOutSine(2, 6, 1), 6.0f, 1e-6f);
    EXPECT_NEAR(BendableBridge::easeInOutSine(2, 6, 0.5f), 4.0f, 1e-6f);

    trigger->OnEnter.Invoke(nullptr);
    WalkTo(6);
    Frame();  // the deck follows after the bridge has written its keys
    EXPECT_NEAR(Find("Middle Plank")->transform.Position().y, 3 - 0.4f, 1e-4f);
    // This plank hangs at the bridge's near end, x = 2, where the curve is held at zero, so it
    // keeps its height while the middle sinks.
    EXPECT_NEAR(Find("End Plank")->transform.Position().y, 3, 1e-4f);
    WalkTo(4);
    Frame();
    // Past the player the deck rises again: the middle plank tilts up toward the far end.
    const vec3 e = Find("Middle Plank")->transform.LocalEulerAngles();
    EXPECT_GT(e.z, 0.5f);
    EXPECT_LT(e.z, 90.0f);
}

}  // namespace
}  // namespace game
