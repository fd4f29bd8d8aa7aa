// The bot's and the checker's view of chests, traders, event quests and the hat shop, over
// hand-made levels.
#include "app/autoplay_economy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/level_economy_check.h"
#include "app/level_requirements.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "tests/app/level_builder.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

using testsupport::LevelBuilder;

// The type given to a trade point is the name that the checker's messages start with, so the
// expected texts further down depend on it. Points start open, with name and path the same.
DeliveryPoint& Point(LevelBuilder& b, PointKind kind, const std::string& name, engine::vec3 at) {
    DeliveryPoint& p = b.level.points.Add();
    p.kind = kind;
    p.name = p.path = name;
    p.type = kind == PointKind::Trade ? "ExchangeQuestNPC" : "Point";
    p.open = true;
    p.volume = at;
    return p;
}

// A trader asking `price` of `kind` and handing out `reward` sand, as the reader lists it.
DeliveryPoint& Trader(LevelBuilder& b, const game::Resource& kind, int price, int reward, engine::vec3 at,
                      engine::Component* ref = nullptr) {
    // The trade is made of two entries, a point that takes the price and a source that gives the
    // sand. Both carry the same ref, which is what links the reward to its price.
    DeliveryPoint& p = Point(b, PointKind::Trade, "Trader", at);
    p.needs.push_back({&kind, price, 0});
    p.ref = ref;
    Source& s = b.level.sources.Add();
    s.name = s.path = "Trader";
    s.ref = ref;
    s.kind = &b.sand;
    s.level = 1;
    s.stock = s.amount = reward;
    s.point = at;
    return p;
}

TEST(AutoplayEconomy, EachKindOfPointHasItsOwnGoal) {
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&)> level;
        GoalKind kind;
        const char* resource;
    };
    // The lambdas below capture this by reference, so it has to live as long as cases does.
    const engine::vec3 near{2, 0, 2};
    const Case cases[] = {
        {"a chest is claimed", [&](LevelBuilder& b) { Point(b, PointKind::Chest, "Chest", near); }, GoalKind::Claim,
         "nothing"},
        {"an event quest is walked up to", [&](LevelBuilder& b) { Point(b, PointKind::Event, "Bell", near); },
         GoalKind::Visit, "nothing"},
        {"the hat shop is used where the player stands", [&](LevelBuilder& b) { Point(b, PointKind::Hats, "Hat Shop", {40, 0, 40}); },
         GoalKind::BuyHat, "nothing"},
        {"a trader whose price is held is paid",
         [&](LevelBuilder& b) {
             Trader(b, b.grass, 6, 3, near);
             b.Hold(b.grass, 6);
         },
         GoalKind::Trade, "nothing"},
        {"a trader's price is gathered first",
         [&](LevelBuilder& b) {
             Trader(b, b.grass, 6, 3, near);
             // Holding 2 of 6 leaves 4 to gather, and the tuft is ready, so harvesting comes
             // before the trade.
             b.Hold(b.grass, 2);
             b.Object("Tuft", b.grass, 1, {3, 0, 0});
         },
         GoalKind::Harvest, "Grass"},
        {"a trader is never paid in part",
         [&](LevelBuilder& b) {
             Trader(b, b.grass, 6, 3, near);
             b.Hold(b.grass, 2);
             // Same shortfall, but the tuft is not ripe: there is nothing to gather, and the 2
             // held are not handed over, so the bot waits.
             b.Object("Bare Tuft", b.grass, 1, {3, 0, 0}).ripe = false;
         },
         GoalKind::Wait, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        c.level(b);
        const Goal g = PlanGoal(b.level, {});
        EXPECT_EQ(g.kind, c.kind);
        EXPECT_EQ(KindName(g.resource), c.resource);
        // The shop stands at (40, 0, 40), yet the spot is the player's own place, so no walk is
        // planned.
        if (g.kind == GoalKind::BuyHat) {
            EXPECT_EQ(g.spot, b.level.player);
        }
        if (g.kind == GoalKind::Wait) {
            EXPECT_FALSE(g.go);
        }
    }
}

// Sand for the area comes only from the trader: the area waits, and the trade comes first.
TEST(AutoplayEconomy, WhatOnlyATradeGivesIsTradedForFirst) {
    LevelBuilder b;
    b.Area("Dune", b.sand, 3, {0, 0, 4});
    Trader(b, b.grass, 5, 3, {6, 0, 0});
    b.Object("Tuft", b.grass, 1, {2, 0, 0});
    // 5 grass pays the whole price and the trade's 3 sand is just what Dune asks, so trading wins
    // over harvesting the tuft.
    b.Hold(b.grass, 5);
    const Goal g = PlanGoal(b.level, {});
    EXPECT_EQ(g.kind, GoalKind::Trade);
    EXPECT_EQ(b.level.points[static_cast<size_t>(g.point)].name, "Trader");

    // The checker counts the trade's sand for the area, so the level passes.
    std::vector<LevelIssue> issues;
    // CheckRequirements goes first because CheckEconomy takes the value it returns.
    const int reach = CheckRequirements(b.level, "level", issues);
    CheckEconomy(b.level, "level", reach, issues);
    // gtest evaluates the streamed message only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(issues.empty()) << issues.front().detail;
}

// Needs a world, because the trader's ref is a real component made in it.
class EconomyCheckTest : public testsupport::WorldTest {};

TEST_F(EconomyCheckTest, TheCheckerRefusesATradePaidWithItsOwnReward) {
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&, engine::Component*)> level;
        std::vector<std::string> issues;
    };
    // The cases vary whether the price can come from somewhere other than the trade itself, and
    // whether the inventory has a place for the reward. An empty list means that the trade passes.
    const Case cases[] = {
        {"paid with what the level renews", [](LevelBuilder& b, engine::Component* t) {
             Trader(b, b.grass, 5, 3, {}, t);
             b.Object("Tuft", b.grass, 1, {});
         }, {}},
        {"paid with its own sand", [](LevelBuilder& b, engine::Component* t) { Trader(b, b.sand, 2, 3, {}, t); },
         {"ExchangeQuestNPC asks 2 Sand, which only its own trade hands out"}},
        {"paid with sand the level has besides", [](LevelBuilder& b, engine::Component* t) {
             Trader(b, b.sand, 2, 3, {}, t);
             b.Pad("Gift", {});
         }, {}},
        {"handing out what the inventory keeps no room for", [](LevelBuilder& b, engine::Component* t) {
             Trader(b, b.grass, 5, 3, {}, t);
             b.Object("Tuft", b.grass, 1, {});
             b.level.inventory.Clear();
             // Grass is the only entry put back, so the 3 sand have nowhere to go.
             b.level.inventory.Add() = {&b.grass, 0};
         }, {"ExchangeQuestNPC hands out 3 Sand, which the level's inventory does not keep"}},
    };
    // Only its identity matters: it ties the reward to its trade.
    engine::Component* trader = World().CreateObject("Trader").AddComponent<engine::RectTransform>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        c.level(b, trader);
        std::vector<LevelIssue> issues;
        // The reach is given as 1 directly, since CheckRequirements is not run here.
        CheckEconomy(b.level, "level", 1, issues);
        std::vector<std::string> details;
        for (const LevelIssue& i : issues) details.push_back(i.detail);
        // Comparing whole lists catches an extra or a missing issue as well as a changed text.
        EXPECT_EQ(details, c.issues);
    }
}

}  // namespace
}  // namespace app
