// What the bot does before the planner's goal when a mount is in play, on hand-made levels.
#include "app/autoplay_travel.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "game/mounts/dino_mount.h"
#include "tests/app/level_builder.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

using engine::vec3;

// RouteGoal is called with a goal made by hand, without running the planner first, so only the
// routing is tested. The snapshot comes from the builder, while the mount is a live component from
// a loaded scene, because goals refer to it by pointer.
class AutoplayTravelTest : public testsupport::WorldTest {
protected:
    AutoplayTravelTest() {
        LoadSceneText(R"({ "objects": [ { "name": "Dinosaur", "components": [ { "type": "DinoMount" } ] } ] })");
        dino = Find("Dinosaur")->GetComponent<game::DinoMount>();
    }
    // The mount point and the dismount point differ from each other and from the planned spots, so
    // the spot of the routed goal shows which one was used.
    Mount& AddMount(bool ridden, bool available = true) {
        Mount& m = b.level.mounts.Add();
        m.ref = dino;
        m.name = "Dinosaur";
        m.rideable = true;
        m.available = available;
        m.ridden = ridden;
        m.mountPoint = {4, 0, 0};
        m.dismountPoint = {6, 0, 1};
        return m;
    }
    Goal Planned(GoalKind kind, vec3 spot) {
        Goal g;
        g.kind = kind;
        g.spot = spot;
        g.point = 0;
        g.target = dino;  // any component: the delivery point worked for
        return g;
    }

    testsupport::LevelBuilder b;
    game::DinoMount* dino = nullptr;
};

// The planned spot is 20 ahead, but the routed goal goes to the dismount point first. The delivery
// point stays in target, so the work is not forgotten while getting off.
TEST_F(AutoplayTravelTest, RidingAnythingButARideGetsOffFirst) {
    AddMount(true);
    const Goal g = RouteGoal(b.level, Planned(GoalKind::Deliver, {0, 0, 20}), {}, {});
    EXPECT_EQ(g.kind, GoalKind::Dismount);
    EXPECT_EQ(g.what.Get(), dino);
    EXPECT_EQ(g.spot, vec3(6, 0, 1));  // its dismount point is a volume here, not a button
    EXPECT_EQ(g.target.Get(), dino);   // still working for the same delivery point
    EXPECT_NE(g.text.find("getting off 'Dinosaur'"), std::string::npos) << g.text;
}

// Before getting on, the spot is the mount point. Once riding, it is the planned one at (9, 0, 9),
// with the mount still named in via. With no mount available the spot is unchanged and via is not
// the dinosaur.
TEST_F(AutoplayTravelTest, ARideStartsAtTheMountPointAndGoesOnToTheResourceOnceOn) {
    struct Case { const char* name; bool ridden, available; vec3 spot; bool via; };
    const Case cases[] = {
        {"not on yet", false, true, {4, 0, 0}, true},
        {"on already", true, true, {9, 0, 9}, true},
        {"no mount to get on", false, false, {9, 0, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The builder belongs to the fixture and is shared by the cases, so the mount of the last
        // case must go first.
        b.level.mounts.Clear();
        AddMount(c.ridden, c.available);
        const Goal g = RouteGoal(b.level, Planned(GoalKind::Ride, {9, 0, 9}), {}, {});
        EXPECT_EQ(g.kind, GoalKind::Ride);
        EXPECT_EQ(g.spot, c.spot);
        EXPECT_EQ(g.via.Get() == dino, c.via);
    }
}

TEST_F(AutoplayTravelTest, WithoutAMountOrAWalkableSurfaceTheGoalStands) {
    const Goal planned = Planned(GoalKind::Harvest, {3, 0, 3});
    const Goal g = RouteGoal(b.level, planned, {}, {});
    EXPECT_EQ(g.kind, GoalKind::Harvest);
    EXPECT_EQ(g.spot, planned.spot);
}

}  // namespace
}  // namespace app
