// The level checker's judgement of where a level puts its creatures' points and zones.
#include "app/level_creatures_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

namespace app {
namespace {

// Gives a JSON array ready to splice into a scene. std::to_string prints six decimals, so {13, 0,
// 0} becomes "[13.000000, 0.000000, 0.000000]".
std::string Vec(engine::vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// A project of one level: a 20 x 20 m floor with its walkable surface and a wall-less pit of
// nothing beyond its edges, an island out of reach at z = 30, plus what the case adds.
class CreaturePlacementCheckTest : public testsupport::WorldTest {
protected:
    // The project names one scene, but that file is written only by WriteLevel, so a test must
    // call WriteLevel before Placement.
    void SetUp() override {
        WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"] })");
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" } ] } ] })");
    }
    // The added text lands straight after the Surface object, so it must be empty or begin with a
    // comma, as what Waiter and Point return does. The Floor's box is centred at y = -0.5 and is 1
    // m high, so its top is at y = 0 and it spans -10 to 10 in x and z. The Island covers z = 27
    // to 33, which leaves a 17 m gap.
    void WriteLevel(const std::string& objects) {
        WriteAsset("scenes/level.json", R"({ "objects": [
            { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [20, 1, 20] },
                                                                          { "type": "NavWalkable" } ] },
            { "name": "Island", "position": [0, -0.5, 30], "components": [ { "type": "BoxCollider", "size": [6, 1, 6] },
                                                                            { "type": "NavWalkable" } ] },
            { "name": "Surface", "components": [ { "type": "NavMeshSurface", "agentRadius": 0.3 } ] }
            )" + objects + " ] }");
    }
    // The name doubles as the id, so the creature's own "#name" references resolve to itself. An
    // empty spot writes a JSON null for the waiting point; otherwise spot must be the id of a
    // Point in the same level.
    static std::string Waiter(const std::string& name, engine::vec3 at, const std::string& spot) {
        return R"(, { "id": ")" + name + R"(", "name": ")" + name + R"(", "position": )" + Vec(at) +
               R"(, "components": [ { "type": "NavMeshAgent", "radius": 0.3 },
               { "type": "WaitAtPointBehaviour", "waitingPoint": )" + (spot.empty() ? "null" : "\"#" + spot + "\"") +
               R"(, "aiTransform": "#)" + name +
               R"(", "navAgent": "#)" + name + R"(:NavMeshAgent" } ] })";
    }
    // With a parent id the point becomes a child of that object, which is how the tests give a
    // FixedPatrolZone its points.
    static std::string Point(const std::string& id, engine::vec3 at, const std::string& parent = "") {
        return R"(, { "id": ")" + id + R"(", "name": ")" + id + R"(", "position": )" + Vec(at) +
               (parent.empty() ? "" : R"(, "parent": ")" + parent + R"(")") + " }";
    }
    // Checks the level last written and returns its placement issues. The report is cleared first,
    // so a failure message shows this run alone and not the earlier cases of a loop.
    std::vector<LevelIssue> Placement() {
        report = {};
        const LevelCheckResult r = RunLevelChecks();
        WriteLevelReport(r, report);
        std::vector<LevelIssue> out;
        for (const auto& i : r.issues) {
            // An issue of another kind means the made-up level itself is faulty. It fails the test
            // without stopping it, and is kept out of the returned list.
            EXPECT_EQ(i.kind, LevelIssue::Kind::Placement) << i.detail;
            if (i.kind == LevelIssue::Kind::Placement) out.push_back(i);
        }
        return out;
    }
    // A member, so that assertions can still print the text after Placement has returned.
    std::ostringstream report;
};

// Covers the tolerant side of the rules: B floats 0.3 m above the floor, Roam's 30 m range reaches
// far past the floor's 10 m edge though its centre is on it, and Run hangs 4 m up with the default
// ceiling offset.
TEST_F(CreaturePlacementCheckTest, PointsAndZonesOnTheWalkableSurfacePass) {
    WriteLevel(Waiter("Penguin", {-4, 0, 0}, "spot") + Point("spot", {6, 0, 6}) +
               R"(, { "id": "walk", "name": "Walk", "components": [ { "type": "FixedPatrolZone" } ] })" +
               Point("A", {-5, 0, -5}, "walk") + Point("B", {5, 0.3, -5}, "walk") +
               R"(, { "name": "Roam", "position": [0, 0, 0], "components": [ { "type": "RandomPatrolZone", "zoneRange": 30 } ] },
                  { "name": "Run", "position": [3, 4, 3], "components": [ { "type": "FleeNavZone" } ] })");
    EXPECT_TRUE(Placement().empty()) << report.str();
}

TEST_F(CreaturePlacementCheckTest, PointsAndZonesOffTheWalkableSurfaceAreReportedByName) {
    // The object is the name the issue must carry exactly, while the fragment need only occur
    // somewhere in its detail.
    struct Case {
        const char* what;
        std::string objects;
        const char* object;
        const char* fragment;
    };
    // Each case breaks one thing. x = 13 is 3 m past the floor's edge, and {2, 3, 2} is above the
    // floor but 3 m up. {0, 0, 30} is on the Island, so it is walkable yet has no path from
    // Penguin. Walk's A is sound, so only B is reported, by its path "Walk/B". Lone has no
    // children, so its own position counts as the patrol point.
    const Case cases[] = {
        {"waiting point beyond the floor", Waiter("Penguin", {0, 0, 0}, "spot") + Point("spot", {13, 0, 0}), "spot",
         "waiting point (13.0, 0.0, 0.0) is off the walkable surface"},
        {"waiting point in the air", Waiter("Penguin", {0, 0, 0}, "spot") + Point("spot", {2, 3, 2}), "spot",
         "is off the walkable surface"},
        {"waiting point out of reach", Waiter("Penguin", {0, 0, 0}, "spot") + Point("spot", {0, 0, 30}), "spot",
         "cannot be walked to from Penguin"},
        {"waiting point not given", Waiter("Penguin", {0, 0, 0}, ""), "Penguin", "has no waiting point"},
        {"patrol point beyond the floor",
         R"(, { "id": "walk", "name": "Walk", "components": [ { "type": "FixedPatrolZone" } ] })" +
             Point("A", {0, 0, 0}, "walk") + Point("B", {0, 0, -14}, "walk"),
         "Walk/B", "patrol point (0.0, 0.0, -14.0) is off the walkable surface"},
        {"patrol zone alone off the floor",
         R"(, { "name": "Lone", "position": [16, 0, 0], "components": [ { "type": "FixedPatrolZone" } ] })", "Lone",
         "patrol point (16.0, 0.0, 0.0) is off the walkable surface"},
        {"random patrol zone far off",
         R"(, { "name": "Roam", "position": [40, 0, 0], "components": [ { "type": "RandomPatrolZone" } ] })", "Roam",
         "the zone's centre (40.0, 0.0, 0.0) is off the walkable surface"},
        {"flee zone high above",
         R"(, { "name": "Run", "position": [0, 9, 0], "components": [ { "type": "FleeNavZone", "raycastCeilingOffset": 2 } ] })",
         "Run", "nothing walkable within 2.00 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLevel(c.objects);
        const auto issues = Placement();
        // Fatal, because the lines below read issues[0]. A wrong count therefore ends the whole
        // test, and later cases do not run.
        ASSERT_EQ(issues.size(), 1u) << report.str();
        EXPECT_EQ(issues[0].scene, "scenes/level.json");
        EXPECT_EQ(issues[0].object, c.object);
        EXPECT_NE(issues[0].detail.find(c.fragment), std::string::npos) << issues[0].detail;
        EXPECT_NE(report.str().find("[placement] "), std::string::npos) << report.str();
    }
}

}  // namespace
}  // namespace app
