// The bot waits while the level plays something to watch, instead of walking on.
#include <gtest/gtest.h>

#include "app/autoplay_planner.h"
#include "app/level_model.h"

namespace app {
namespace {

TEST(AutoplaySceneryTest, WaitsOutTheMapInsteadOfHeadingForTheLevelEnd) {
    LevelSnapshot s;
    s.hasPlayer = true;
    s.hasLevelEnd = true;
    s.levelEnd = {0, 0, 52};
    EXPECT_EQ(PlanGoal(s, {}).kind, GoalKind::LevelEnd);
    s.watching = "watching the map until it ends the level";
    const Goal g = PlanGoal(s, {});
    EXPECT_EQ(g.kind, GoalKind::Wait);
    EXPECT_FALSE(g.go);
    EXPECT_EQ(g.text, s.watching);
}

}  // namespace
}  // namespace app
