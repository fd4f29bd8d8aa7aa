// The level checker's judgement of devices, over a small made-up level: sound devices pass, each
// broken one is reported with the reason.
#include "app/level_devices_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

namespace app {
namespace {

// A ground, and whatever devices the case adds.
class LevelDevicesCheckTest : public testsupport::WorldTest {
protected:
    // The scene named here does not exist until Devices writes it.
    void SetUp() override {
        WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"] })");
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" } ] } ] })");
    }
    // Takes one or more JSON objects joined by commas, with no comma at either end, because the
    // scene text already puts one after Ground. Text that is empty would leave a trailing comma.
    // Ground's top is at y = 0 and it reaches 20 m from the origin in x and z. Only device issues
    // are returned; the report and the verdict stay in the members for the caller to print or
    // test.
    std::vector<LevelIssue> Devices(const std::string& objects) {
        WriteAsset("scenes/level.json", R"({ "objects": [
            { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
            )" + objects + R"( ] })");
        const LevelCheckResult r = RunLevelChecks();
        std::ostringstream report;
        WriteLevelReport(r, report);
        lastReport = report.str();
        // Taken from the whole result, before the filter below drops issues of other kinds.
        passed = r.Passed();
        std::vector<LevelIssue> out;
        for (const auto& i : r.issues)
            if (i.kind == LevelIssue::Kind::Device) out.push_back(i);
        return out;
    }
    std::string lastReport;
    bool passed = false;
};

// The onEnter text is raw JSON for the event list, and when it is empty the OnEnter key is left
// out altogether. The box is 2 m high and centred 1 m up, so the volume stands on the given
// position.
std::string Volume(const std::string& id, const std::string& at, const std::string& onEnter = "") {
    return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "position": )" + at + R"(, "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [1.5, 2, 1.5], "center": [0, 1, 0] },
        { "type": "CustomTrigger", "layers": ["Default"] )" + (onEnter.empty() ? "" : R"(, "OnEnter": [)" + onEnter + "]") + " } ] }";
}

// A plate whose volume, when `bound`, triggers the piece on an object of its own.
std::string Piece(const std::string& id, const std::string& at, bool bound = true) {
    // Piece "a" yields a volume with id "aPlate" and a separate object with id "a" named "a
    // Piece". Unbound, the plate is still there but calls nothing.
    return Volume(id + "Plate", at, bound ? R"({ "target": "#)" + id + R"(:OrderPuzzlePiece", "method": "Triggered" })" : "") +
           R"(, { "name": ")" + id + R"( Piece", "id": ")" + id + R"(", "components": [ { "type": "OrderPuzzlePiece" } ] })";
}

// A capstan with a body that turns about the vertical and its volume.
std::string Capstan(const std::string& id, const std::string& at, bool withVolume = true) {
    // The volume "<id>Ring" is written in either case; without withVolume the switch merely does
    // not refer to it. That keeps the broken capstan different from the sound one in a single
    // respect.
    return R"({ "id": ")" + id + R"(", "name": ")" + id + R"(", "position": )" + at + R"(, "components": [
        { "type": "BoxCollider", "size": [3, 0.3, 0.3], "center": [0, 1, 0] },
        { "type": "RigidBody", "useGravity": false, "constraints": ["FreezePosition", "FreezeRotationX", "FreezeRotationZ"] },
        { "type": "RotationSwitch", "pushingSwitch": "#)" + id + R"(", "rb": "#)" + id + R"(:RigidBody" )" +
           (withVolume ? R"(, "positiveTriggers": ["#)" + id + R"(Ring:CustomTrigger"])" : "") + R"( } ] },
      )" + Volume(id + "Ring", at);
}

// A mirror on a turntable the capstan turns, resting in quarter turns; the receiver lies to its
// right (+X), which it faces only once turned.
std::string Mirror(const std::string& id, const std::string& at) {
    // Brings its own capstan under the id "<id>Turn", so two mirrors in one level need different
    // ids. Of the four snapping angles, the 90 degree turn is the one that faces +X.
    return Capstan(id + "Turn", "[-10, 0, -10]") + R"(,
      { "id": ")" + id + R"(", "name": ")" + id + R"(", "position": )" + at + R"(, "components": [
        { "type": "InteractiveRotationPlatform", "rotationSwitch": "#)" + id + R"(Turn:RotationSwitch",
          "platformTransform": "#)" + id + R"(", "canSnap": true,
          "snappingEulers": [[0, 0, 0], [0, 90, 0], [0, 180, 0], [0, 270, 0]] },
        { "type": "RayPuzzleShooter", "rayDistance": 20, "activeOnStart": true } ] })";
}

// The box spans z = -3 to 3 and y = -1.5 to 1.5, with its near face at x = 7.5. Mirrors at [0, 1,
// 0] and [0, 1, 2] can both hit it once turned, well within their ray distance of 20.
const char* kReceiver = R"({ "name": "Crystal", "position": [8, 0, 0], "components": [
    { "type": "BoxCollider", "size": [1, 3, 6] }, { "type": "RayPuzzleReciever", "requiredRaysCount": %N% } ] })";

// The 3 is the length of the %N% marker, which must stay in kReceiver: if find missed it, replace
// would throw.
std::string Receiver(int required) {
    std::string s = kReceiver;
    s.replace(s.find("%N%"), 3, std::to_string(required));
    return s;
}

// The tile starts at z = 12 and slides to the given end, which is a bare object that supplies only
// a position.
std::string Tile(const std::string& end) {
    return R"({ "name": "Ice", "components": [ { "type": "SlidePuzzleManager", "slideSpeed": 5,
          "slideTriggers": ["#tile:SlidePuzzleTrigger"] } ] },
      { "id": "tile", "name": "Tile", "position": [0, 0, 12], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0] },
        { "type": "CustomTrigger", "layers": ["Default"] },
        { "type": "SlidePuzzleTrigger", "trigger": "#tile:CustomTrigger", "endPoint": "#tileEnd" } ] },
      { "id": "tileEnd", "name": "Tile End", "position": )" + end + " }";
}

// The car and the low station share [-6, 0, 6], so the high station's position alone decides
// whether the lift has anywhere to go.
std::string Lift(const std::string& high) {
    return R"({ "id": "car", "name": "Car", "position": [-6, 0, 6], "components": [
        { "type": "BoxCollider", "size": [2, 0.3, 2] }, { "type": "RigidBody", "isKinematic": true } ] },
      )" + Volume("seat", "[-6, 0.2, 6]") + R"(,
      { "id": "low", "name": "Low", "position": [-6, 0, 6], "components": [ { "type": "ArrivalStation" } ] },
      { "id": "high", "name": "High", "position": )" + high + R"(, "components": [ { "type": "ArrivalStation" } ] },
      { "name": "Lift", "components": [ { "type": "Elevator", "platform": "#car", "platformTrigger": "#seat:CustomTrigger",
          "firstStation": "#low:ArrivalStation", "secondStation": "#high:ArrivalStation" } ] })";
}

// The flag drops the deformer and the bridge's reference to it together, so the broken bridge has
// no reference pointing at a missing component.
std::string Bridge(bool withDeformer) {
    return R"({ "id": "deck", "name": "Deck", "position": [10, 3, 10], "components": [
        { "type": "MeshRenderer", "mesh": "box", "size": [6, 0.2, 2] } )" +
           std::string(withDeformer ? R"(, { "type": "CurveDeformer" })" : "") + R"( ] },
      )" + Volume("span", "[10, 3, 10]") + R"(,
      { "name": "Sag", "components": [ { "type": "BendableBridge", "trigger": "#span:CustomTrigger" )" +
           (withDeformer ? R"(, "mod": "#deck:CurveDeformer")" : "") + " } ] }";
}

// The solution is the raw JSON content of the ordered list. The bound flag reaches piece "a" only;
// "b" stays bound, so an unbound puzzle gives one issue and not two.
std::string Bells(const std::string& solution, bool bound = true) {
    return Piece("a", "[3, 0, -6]", bound) + "," + Piece("b", "[6, 0, -6]") + R"(,
      { "name": "Bells", "components": [ { "type": "OrderPuzzleManager", "orderedPuzzlePieces": [)" + solution + "] } ] }";
}

TEST_F(LevelDevicesCheckTest, DevicesThatCanBeWorkedPassAndEachBrokenOneIsReportedWithTheReason) {
    // The order matters, since Case::part is an index into this array.
    const std::string sound[] = {
        Bells(R"("#a:OrderPuzzlePiece", "#b:OrderPuzzlePiece")"),
        Mirror("m1", "[0, 1, 0]") + "," + Mirror("m2", "[0, 1, 2]") + "," + Receiver(2),
        Tile("[0, 0, 18]"),
        Capstan("capstan", "[-8, 0, -8]"),
        Lift("[-6, 4, 6]"),
        Bridge(true),
    };
    // The broken text takes the place of sound[part], and the reason is looked for in the issue's
    // "object: detail" text.
    struct Case {
        size_t part;
        std::string broken;
        std::string reason;
    };
    // Each broken part differs from its sound twin in one point. One mirror with Receiver(2)
    // leaves 1 ray of the 2 needed. A tile end at z = 60 is far past the ground's edge at 20,
    // while the sound one at 18 is still on it. A high station at [-6, 0, 6] coincides with the
    // low one.
    const Case cases[] = {
        {0, Bells(""), "Bells: OrderPuzzleManager has no solution: it can never be solved"},
        {0, Bells(R"("#a:OrderPuzzlePiece", "#b:OrderPuzzlePiece")", false),
         "no trigger volume calls Triggered on its piece a Piece"},
        {1, Mirror("m1", "[0, 1, 0]") + "," + Receiver(2), "it needs 2 rays but 1 of the level's emitters"},
        {2, Tile("[0, 0, 60]"), "slides the player to Tile End, where there is no ground"},
        {3, Capstan("capstan", "[-8, 0, -8]", false), "has no volume for the player to stand in"},
        {4, Lift("[-6, 0, 6]"), "Lift: Elevator has both stations in one place"},
        {5, Bridge(false), "has no curve deformer on a mesh with a span to bend"},
    };
    // Joins all the parts with commas, in the form Devices expects, swapping in the broken text at
    // its index. An index equal to the array's size matches no part and so gives the fully sound
    // level.
    auto level = [&](size_t brokenPart, const std::string& broken) {
        std::string out;
        for (size_t i = 0; i < std::size(sound); ++i) out += (out.empty() ? "" : ",") + (i == brokenPart ? broken : sound[i]);
        return out;
    };
    // The sound level must pass first, or the single issue expected from each case below could
    // come from some other part.
    EXPECT_TRUE(Devices(level(std::size(sound), "")).empty()) << lastReport;
    EXPECT_TRUE(passed) << lastReport;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::vector<LevelIssue> issues = Devices(level(c.part, c.broken));
        // Exactly one issue also shows that breaking one device does not disturb the five sound
        // ones beside it. It is fatal because issues[0] is read next.
        ASSERT_EQ(issues.size(), 1u) << lastReport;
        EXPECT_EQ(issues[0].kind, LevelIssue::Kind::Device);
        // Object and detail are joined because some reasons, such as "Lift: Elevator has both
        // stations in one place", start with the object's name.
        EXPECT_NE((issues[0].object + ": " + issues[0].detail).find(c.reason), std::string::npos) << lastReport;
        EXPECT_NE(lastReport.find("[device]"), std::string::npos);
    }
}

}  // namespace
}  // namespace app
