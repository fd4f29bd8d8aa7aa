// The bot and the devices: what it reads of capstans and order puzzles, and the goals it plans
// with them.
#include "app/autoplay_devices.h"

#include <gtest/gtest.h>

#include <string>

#include "app/level_reader.h"
#include "app/level_rules.h"
#include "game/devices/puzzles.h"
#include "game/devices/rotation_resource_spawner.h"
#include "game/devices/rotation_switch.h"
#include "tests/app/level_builder.h"
#include "tests/game/resources/resource_fixture.h"
#include "tests/support/probe.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

using engine::vec3;
using testsupport::LevelBuilder;

// A capstan dropping tufts, and an order puzzle of three plates with a decoy.
class DeviceReaderTest : public testsupport::ResourceWorld {
protected:
    // The scene holds one capstan wired to a spawner, and a puzzle whose answer, c, a, b, differs
    // from the order in which the plates are placed. That way a reader that listed plates by scene
    // order or by position would fail the test.
    DeviceReaderTest() {
        WriteAsset("templates/GrassTuft.json", R"({ "objects": [ { "name": "GrassTuft", "components": [
            { "type": "SpawnableResource", "resourceElement": { "resource": "@data/grass.json", "amount": 4 },
              "spawnableResourceScriptable": "@data/grass_tuft.json" } ] } ] })");
        // Each plate's trigger calls Triggered on the piece with the same id. The collider's
        // centre lies 1 above the plate, which is why the expected plate points have y = 1. The
        // text ends in a comma, so another object has to follow it in the scene.
        auto plate = [](const std::string& id, int x) {
            return R"({ "id": ")" + id + R"(", "name": "Plate )" + id + R"(", "position": [)" + std::to_string(x) +
                   R"(, 0, 10], "components": [ { "type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0] },
                { "type": "CustomTrigger", "OnEnter": [ { "target": "#)" + id + R"(:OrderPuzzlePiece", "method": "Triggered" } ] },
                { "type": "OrderPuzzlePiece" } ] },)";
        };
        // The pool at the end names GrassTuft as its pooled object, the template written above,
        // and maxCap 1 lets a test fill the spawner quickly.
        Scene(R"({ "id": "hub", "name": "Capstan", "position": [-6, 0, 2], "components": [
                   { "type": "RotationSwitch", "pushingSwitch": "#hub", "positiveTriggers": ["#ring:CustomTrigger"] } ] },
                 { "id": "ring", "name": "Ring", "components": [ { "type": "BoxCollider", "isTrigger": true },
                   { "type": "CustomTrigger" } ] },
                 { "name": "Drop", "components": [ { "type": "InteractiveRotationResourceSpawner",
                   "rotationSwitch": "#hub:RotationSwitch", "resourceToSpawn": "@data/grass_tuft.json", "maxCap": 1 } ] },
                 )" + plate("a", 0) + plate("b", 3) + plate("c", 6) + plate("d", 9) + R"(
                 { "name": "Bells", "components": [ { "type": "OrderPuzzleManager",
                   "orderedPuzzlePieces": ["#c:OrderPuzzlePiece", "#a:OrderPuzzlePiece", "#b:OrderPuzzlePiece"] } ] })",
              R"([ { "resourceScriptable": "@data/grass_tuft.json", "resourcePool": { "pooledObject": "GrassTuft" } } ])");
        Frame();
        // Plate d is not in orderedPuzzlePieces, so it is tied to Bells by hand; the test then
        // expects it among others, not among steps.
        Find("Plate d")->GetComponent<game::OrderPuzzlePiece>()->InitializePiece(
            Find("Bells")->GetComponent<game::OrderPuzzleManager>());
    }
    // Gives the first handle source, or null when there is none. The pointer goes into level, so
    // look it up again after another Read.
    const Source* Handle() const {
        for (const Source& s : level.sources)
            if (s.how == SourceKind::Handle) return &s;
        return nullptr;
    }

    LevelReader reader;
    LevelSnapshot level;
};

// Reads the level twice, before and after the spawner fills, and expects the source to turn from
// ripe to not ripe.
TEST_F(DeviceReaderTest, ACapstanIsASourceOfWhatItDropsUntilItsCapIsReached) {
    reader.Read(World(), level, {}, true);
    const Source* h = Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->name, "Capstan");
    EXPECT_EQ(h->kind, Grass());
    EXPECT_TRUE(h->active && h->ripe && h->restocks);
    EXPECT_EQ(h->point, vec3(-6, 0, 2));
    EXPECT_TRUE(AvailableAt(level, 1, Scope{Scope::Now, {}}).Renewable(Grass())) << "its pool is guessed at";

    auto* drop = Find("Drop")->GetComponent<game::InteractiveRotationResourceSpawner>();
    // Two turns of 200 with a frame between bring the spawner to its cap of 1; the assert on
    // ReachedCap proves that before the second read is judged.
    Find("Capstan")->GetComponent<game::RotationSwitch>()->OnDeltaValueChanged.Invoke(200);
    Frame();
    Find("Capstan")->GetComponent<game::RotationSwitch>()->OnDeltaValueChanged.Invoke(200);
    ASSERT_TRUE(drop->ReachedCap());
    reader.Read(World(), level, {}, true);
    EXPECT_FALSE(Handle()->ripe);
}

TEST_F(DeviceReaderTest, AnOrderPuzzleIsReadAsItsPlatesInTheSolutionsOrder) {
    reader.Read(World(), level, {}, true);
    ASSERT_EQ(level.puzzles.size(), 1u);
    const Puzzle& p = level.puzzles[0];
    EXPECT_EQ(p.name, "Bells");
    EXPECT_TRUE(p.open);
    EXPECT_FALSE(p.solved);
    // The positions follow c, a, b: x is 6, 0, 3, with y 1 from the collider centre and z 10 from
    // the plate.
    EXPECT_EQ(p.steps, (std::vector<vec3>{{6, 1, 10}, {0, 1, 10}, {3, 1, 10}}));
    EXPECT_EQ(p.others, (std::vector<vec3>{{9, 1, 10}}));
    // Plate c comes first in the answer, so stepping on it counts as one step done.
    Find("Plate c")->GetComponent<game::OrderPuzzlePiece>()->Triggered();
    reader.Read(World(), level, {}, true);
    EXPECT_EQ(level.puzzles[0].done, 1);
    // A plate switched off cannot be stepped on: the puzzle is not open now.
    Find("Plate a")->SetActive(false);
    reader.Read(World(), level, {}, true);
    EXPECT_FALSE(level.puzzles[0].open);
}

// ---------------------------------------------------------------------------------------------

Source& AddHandle(LevelBuilder& b, vec3 at) {
    b.level.NoteSpawnable({&b.sandPile, &b.sand, 1, 3, true, true});
    Source& s = b.level.sources.Add();
    s.how = SourceKind::Handle;
    s.name = "Capstan";
    s.kind = &b.sand;
    s.spawnable = &b.sandPile;
    s.active = s.ripe = s.restocks = true;
    s.point = at;
    return s;
}

// The steps differ in x, so a goal's spot shows which plate was picked: 4 for done = 0, 6 for done
// = 1. The reference returned lets a caller change the puzzle further.
Puzzle& AddPuzzle(LevelBuilder& b, engine::Component* ref, int done = 0) {
    Puzzle& p = b.level.puzzles.Add();
    p.ref = ref;
    p.name = "Bells";
    p.steps = {{4, 1, 20}, {6, 1, 20}, {8, 1, 20}};
    p.done = done;
    p.open = true;
    return p;
}

class DevicePlannerTest : public testsupport::WorldTest {
protected:
    // Makes a real component for a puzzle to be known by; the test uses it as the puzzle's ref and
    // as the entry in the blocked list.
    engine::Component* Thing(const std::string& name) {
        return World().CreateObject(name).AddComponent<testsupport::Probe>();
    }
};

TEST_F(DevicePlannerTest, ACapstanIsTurnedForWhatOnlyItGivesAndReadyObjectsComeFirst) {
    {
        LevelBuilder b;
        b.Area("Dune", b.sand, 6, {0, 0, 10});
        // With the capstan at x = -6, the expected spot at x = -3.8 is 2.2 units away from it.
        AddHandle(b, {-6, 0, 0});
        const Goal g = PlanGoal(b.level, {});
        EXPECT_EQ(g.kind, GoalKind::Turn) << g.text;
        EXPECT_EQ(g.text, "turning 'Capstan' for Sand for 'Dune'");
        // Just outside the bars' sweep, on the player's side.
        EXPECT_NEAR(glm::distance(g.spot, vec3(-3.8f, 0, 0)), 0, 1e-4f);
    }
    {
        LevelBuilder b;
        b.Area("Dune", b.sand, 6, {0, 0, 10});
        AddHandle(b, {-6, 0, 0});
        // Drift is farther from the origin than the capstan, yet it is chosen, because a ready
        // object goes before turning.
        b.Object("Drift", b.sand, 1, {9, 0, 0});
        EXPECT_EQ(PlanGoal(b.level, {}).kind, GoalKind::Harvest);
    }
}

TEST_F(DevicePlannerTest, PuzzlesAreSolvedBeforeTheLevelIsLeftOnceNoDeliveryPointIsWorkedFor) {
    engine::Component* bells = Thing("bells");
    struct Case {
        const char* what;
        int done;
        bool solved, blocked, openPoint;
        GoalKind kind;
        vec3 spot;
    };
    // The LevelEnd spot {0, 0, 50} is not set in this test, so it comes from LevelBuilder.
    const Case cases[] = {
        {"a fresh puzzle", 0, false, false, false, GoalKind::Solve, {4, 1, 20}},
        {"one plate stepped on", 1, false, false, false, GoalKind::Solve, {6, 1, 20}},
        {"solved", 0, true, false, false, GoalKind::LevelEnd, {0, 0, 50}},
        {"given up on for now", 0, false, true, false, GoalKind::LevelEnd, {0, 0, 50}},
        {"a delivery point still open", 0, false, false, true, GoalKind::LevelEnd, {0, 0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        // An open point whose wood the level does not have: nothing to do for it now.
        if (c.openPoint) b.Area("Timber", b.wood, 3, {0, 0, 10});
        AddPuzzle(b, bells, c.done).solved = c.solved;
        // Declared outside the if below so that it is still alive when PlanGoal reads memory.
        const engine::Component* blocked[] = {bells};
        PlanMemory memory;
        if (c.blocked) memory.blocked = blocked;
        const Goal g = PlanGoal(b.level, memory);
        EXPECT_EQ(g.kind, c.kind) << g.text;
        EXPECT_EQ(g.spot, c.spot);
    }
}

}  // namespace
}  // namespace app
