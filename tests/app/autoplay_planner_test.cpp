// The bot's planner as a function of hand-made levels: which delivery point it works for and
// what it does for it.
#include "app/autoplay_planner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/app/level_builder.h"
#include "tests/support/probe.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

using testsupport::LevelBuilder;

// A goal holds the index of its point, and a negative index means none. Writing that as "-" lets
// the tables name the expected point, or its absence, in one string.
std::string PointOf(const LevelSnapshot& s, const Goal& g) {
    return g.point >= 0 ? s.points[static_cast<size_t>(g.point)].name : "-";
}
// Works as PointOf does, for the source: a goal that only carries something to a point has no
// source and gives "-".
std::string SourceOf(const LevelSnapshot& s, const Goal& g) {
    return g.source >= 0 ? s.sources[static_cast<size_t>(g.source)].name : "-";
}

// Each case builds its own level and plans it with an empty memory, so the goal depends on the
// level alone. The distances are chosen to rule out simpler rules, such as taking the first source
// in the list or the nearest thing of any sort.
TEST(AutoplayPlanner, PicksTheGoalThatMovesTheLevelOn) {
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&)> level;
        GoalKind kind;
        const char* point;   // the delivery point worked for
        const char* source;  // the source worked on
        const char* resource;
    };
    // The player stands at the origin, so the shop behind at 6 is nearer than the area ahead at
    // 10. A case that expects the area cannot pass by distance alone.
    const engine::vec3 ahead{0, 0, 10}, behind{0, 0, -6};
    // Stone that needs the second vacuum, and a shop that sells it.
    auto quarry = [&](LevelBuilder& b) {
        // The boulder asks for vacuum level 2 and the builder's vacuum is at level 1, so the 6
        // stone cannot be gathered until the shop has been paid its 5 grass.
        b.Area("Quarry", b.stone, 6, ahead);
        b.Object("Boulder", b.stone, 2, {2, 0, 0});
        b.Shop("Shop", 2, behind);
    };
    // Sand that only a mill makes, from grass that lies ready.
    auto mill = [&](LevelBuilder& b) -> Source& {
        // The mill turns 5 grass into 1 sand, so the 2 sand asked for take two batches, 10 grass
        // in all. No sand lies ready, which leaves the mill as the only way.
        b.Area("Farmer", b.sand, 2, ahead);
        b.Object("Tuft", b.grass, 1, {3, 0, 0});
        // The mill is handed back so that a case can change its state, as the one with queued
        // output does.
        return b.Factory("Mill", b.grass, 5, b.sand, 1, {-5, 0, 0});
    };
    // The lambdas capture quarry, mill and the two positions by reference, so those must be
    // declared before this table and stay alive until the loop has run.
    const Case cases[] = {
        {"a held need is delivered",
         [&](LevelBuilder& b) {
             // The 4 grass held cover the whole need. The ripe tuft is there to show that
             // delivering goes before gathering more.
             b.Area("Meadow", b.grass, 4, ahead);
             b.Object("Tuft", b.grass, 1, {3, 0, 0});
             b.Hold(b.grass, 4);
         },
         GoalKind::Deliver, "Meadow", "-", "nothing"},
        {"a ripe need is gathered from the nearest object",
         [&](LevelBuilder& b) {
             b.Area("Meadow", b.grass, 4, ahead);
             // The far tuft is added first, so taking the first ripe source in the list would give
             // the wrong name.
             b.Object("Far Tuft", b.grass, 1, {8, 0, 0});
             b.Object("Near Tuft", b.grass, 1, {2, 0, 0});
         },
         GoalKind::Harvest, "Meadow", "Near Tuft", "Grass"},
        {"an empty object is passed over for a ripe one",
         [&](LevelBuilder& b) {
             b.Area("Meadow", b.grass, 4, ahead);
             b.Object("Far Tuft", b.grass, 1, {8, 0, 0});
             // The bare tuft is nearer, 2 against 8, but has nothing to take. The ripe one is
             // close enough to be worth the walk, unlike the one at 40 in a later case.
             Source& bare = b.Object("Bare Tuft", b.grass, 1, {2, 0, 0});
             bare.ripe = false, bare.depleted = bare.refilling = true, bare.amount = 0;
         },
         GoalKind::Harvest, "Meadow", "Far Tuft", "Grass"},
        {"with nothing ripe, it waits by what restocks",
         [&](LevelBuilder& b) {
             b.Area("Meadow", b.grass, 4, ahead);
             // This is the only source of grass, so there is nothing to walk to and the goal names
             // the tuft that is restocking.
             Source& bare = b.Object("Bare Tuft", b.grass, 1, {2, 0, 0});
             bare.ripe = false, bare.depleted = bare.refilling = true, bare.amount = 0;
         },
         GoalKind::Wait, "Meadow", "Bare Tuft", "nothing"},
        {"a need too strong for the vacuum sends it to gather the shop's price",
         [&](LevelBuilder& b) {
             // Nothing held can pay the shop yet, so the goal is to harvest. Its point is already
             // the shop, because the grass is gathered for the price and not for the quarry.
             quarry(b);
             b.Object("Tuft", b.grass, 1, {4, 0, 0});
         },
         GoalKind::Harvest, "Shop", "Tuft", "Grass"},
        {"the shop is bought once its price is held",
         [&](LevelBuilder& b) {
             quarry(b);
             // Exactly the price of the second upgrade: 5 held against 5 asked is enough.
             b.Hold(b.grass, 5);
         },
         GoalKind::Deliver, "Shop", "-", "nothing"},
        {"a feedable point goes before the shop, however near the shop is",
         [&](LevelBuilder& b) {
             b.Area("Meadow", b.grass, 4, ahead);
             b.Object("Tuft", b.grass, 1, {4, 0, 0});
             // The shop is at 1 and the meadow at 10, so the order comes from what can be fed and
             // not from distance.
             b.Shop("Shop", 2, {1, 0, 0});
         },
         GoalKind::Harvest, "Meadow", "Tuft", "Grass"},
        {"with no need too strong the shop is left alone",
         [&](LevelBuilder& b) {
             // Wood has no source at all, which a stronger vacuum would not change. The tuft could
             // pay for the shop, yet the goal is the level end.
             b.Area("Timber", b.wood, 5, ahead);
             b.Object("Tuft", b.grass, 1, {4, 0, 0});
             b.Shop("Shop", 2, behind);
         },
         GoalKind::LevelEnd, "-", "-", "nothing"},
        {"a need only a factory makes: its input is gathered first", [&](LevelBuilder& b) { mill(b); },
         GoalKind::Harvest, "Farmer", "Tuft", "Grass"},
        {"a need only a factory makes: paid once a batch is held",
         [&](LevelBuilder& b) {
             mill(b);
             // Five grass is one full batch for the mill, though the area's 2 sand take two. One
             // batch is enough to go and pay.
             b.Hold(b.grass, 5);
         },
         GoalKind::Pay, "Farmer", "Mill", "Grass"},
        {"a need only a factory makes: what is paid for is waited for",
         [&](LevelBuilder& b) { mill(b).queued = 2; }, GoalKind::Wait, "Farmer", "Mill", "Sand"},
        {"a factory fed by another factory is worked back to the first input",
         [&](LevelBuilder& b) {
             // One glass takes 2 sand in the kiln, and each sand takes 5 grass in the mill.
             // Working back from glass through sand ends at 10 grass, so the tuft is the first
             // step.
             b.Area("Glazier", b.glass, 1, ahead);
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {-5, 0, 0});
             b.Factory("Mill", b.grass, 5, b.sand, 1, {5, 0, 0});
             b.Object("Tuft", b.grass, 1, {3, 0, 0});
         },
         GoalKind::Harvest, "Glazier", "Tuft", "Grass"},
        {"a need only a pad gives: the pad is stepped on",
         [&](LevelBuilder& b) {
             b.Area("Farmer", b.sand, 2, ahead);
             // The pile level is left at its default of 1, which the starting vacuum can take.
             b.Pad("Gift", {4, 0, 0});
         },
         GoalKind::Step, "Farmer", "Gift", "Sand"},
        {"a pad whose piles need a stronger vacuum makes the shop a must",
         [&](LevelBuilder& b) {
             b.Area("Farmer", b.sand, 2, ahead);
             // The piles now need vacuum level 2, so stepping on the pad would not help and the
             // shop's 5 grass come first.
             b.Pad("Gift", {4, 0, 0}, 2);
             b.Object("Tuft", b.grass, 1, {3, 0, 0});
             b.Shop("Shop", 2, behind);
         },
         GoalKind::Harvest, "Shop", "Tuft", "Grass"},
        {"what lies ready goes before a factory or a pad of the same kind",
         [&](LevelBuilder& b) {
             // The pad is at 1 and the mill, with its batch already held, at about 1.4, while the
             // dune is at 9. The dune still wins, so readiness outranks distance here.
             b.Area("Farmer", b.sand, 2, ahead);
             b.Pad("Gift", {1, 0, 0});
             b.Factory("Mill", b.grass, 5, b.sand, 1, {1, 0, 1});
             b.Object("Tuft", b.grass, 1, {2, 0, 0});
             b.Object("Dune", b.sand, 1, {9, 0, 0});
             b.Hold(b.grass, 5);
         },
         GoalKind::Harvest, "Farmer", "Dune", "Sand"},
        {"a ready source far off loses to one growing back nearby",
         [&](LevelBuilder& b) {
             b.Area("Meadow", b.grass, 4, ahead);
             b.Object("Far Tuft", b.grass, 1, {40, 0, 0});
             Source& near = b.Object("Near Tuft", b.grass, 1, {3, 0, 0});
             // This tuft is growing back but is not marked depleted, unlike the bare tufts above.
             // Waiting beside it at 3 beats walking to 40, and the goal keeps Grass as its
             // resource.
             near.ripe = false, near.refilling = true, near.amount = 0;
         },
         GoalKind::Wait, "Meadow", "Near Tuft", "Grass"},
        {"a ready source far off is walked to when nothing grows back nearby",
         [&](LevelBuilder& b) {
             b.Area("Meadow", b.grass, 4, ahead);
             b.Object("Far Tuft", b.grass, 1, {40, 0, 0});
             Source& near = b.Object("Depleted Tuft", b.grass, 1, {3, 0, 0}, false);
             // Depleted, not refilling and built not to restock: waiting here would bring nothing,
             // so the walk to 40 is the only choice left.
             near.ripe = false, near.depleted = true, near.amount = 0;
         },
         GoalKind::Harvest, "Meadow", "Far Tuft", "Grass"},
        {"a closed point is not worked for",
         [&](LevelBuilder& b) {
             // The need is unmet and a ripe tuft stands close by, so only the closed state keeps
             // the point from being chosen.
             b.Area("Meadow", b.grass, 4, ahead).open = false;
             b.Object("Tuft", b.grass, 1, {2, 0, 0});
         },
         GoalKind::LevelEnd, "-", "-", "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        c.level(b);
        // An empty memory blocks nothing, keeps no earlier target and reports no settling ground.
        // Tests further down set those fields one at a time.
        const Goal g = PlanGoal(b.level, PlanMemory{});
        EXPECT_EQ(g.kind, c.kind) << g.text;
        EXPECT_EQ(PointOf(b.level, g), c.point) << g.text;
        EXPECT_EQ(SourceOf(b.level, g), c.source) << g.text;
        EXPECT_EQ(KindName(g.resource), c.resource) << g.text;
    }
}

// The optional third argument collects one reason for each point that cannot be fed, joined by
// semicolons. Wood has no source and stone has one that is too strong, which gives the two
// different wordings. The whole string is compared, so the order counts: as the points were added,
// which here is also nearest first.
TEST(AutoplayPlanner, SaysWhyANeedCannotBeFed) {
    LevelBuilder b;
    b.Area("Timber", b.wood, 5, {0, 0, 10});
    b.Area("Quarry", b.stone, 6, {0, 0, 20});
    b.Object("Boulder", b.stone, 2, {2, 0, 0});
    std::string unfed;
    PlanGoal(b.level, PlanMemory{}, &unfed);
    EXPECT_EQ(unfed,
              "'Timber' needs 5 Wood, which the level does not offer now; "
              "'Quarry' needs 6 Stone, too strong for vacuum level 1");
}

// The first case has a level end too, yet the bot waits: settling ground goes before leaving,
// since it may bring new points. The go flag tells standing still from walking.
TEST(AutoplayPlanner, WithNothingToFeedItWaitsForNewGroundOrHeadsForTheEnd) {
    struct Case {
        const char* what;
        bool settling, levelEnd;
        GoalKind kind;
        bool go;
    };
    const Case cases[] = {
        {"new ground still growing", true, true, GoalKind::Wait, false},
        {"the level end is open", false, true, GoalKind::LevelEnd, true},
        {"no level end", false, false, GoalKind::Wait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        b.level.hasLevelEnd = c.levelEnd;
        DeliveryPoint& done = b.Area("Meadow", b.grass, 4, {0, 0, 10});
        // A finished point is both complete and closed, so the level has nothing left to feed.
        done.complete = true, done.open = false;
        PlanMemory memory;
        memory.settling = c.settling;
        const Goal g = PlanGoal(b.level, memory);
        EXPECT_EQ(g.kind, c.kind) << g.text;
        EXPECT_EQ(g.go, c.go) << g.text;
    }
}

// The vacuum is kept for the levels after this one: a shop whose price can be had is bought before
// the level is left, but not while a delivery point still waits for a restock or new ground grows.
TEST(AutoplayPlanner, BuysTheNextVacuumBeforeLeavingTheLevel) {
    struct Case {
        const char* what;
        bool areaDone, settling;
        GoalKind kind;
    };
    const Case cases[] = {
        {"everything fed", true, false, GoalKind::Deliver},
        {"new ground still growing", true, true, GoalKind::Wait},
        {"an area waits for stone to restock", false, false, GoalKind::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelBuilder b;
        DeliveryPoint& area = b.Area("Quarry", b.stone, 4, {0, 0, 10});
        // An area not yet done stays open with its 4 stone unmet. A finished one is closed, which
        // leaves the shop as the only point to work for.
        area.complete = c.areaDone, area.open = !c.areaDone;
        Source& rock = b.Object("Rock", b.stone, 1, {3, 0, 0});
        // The only stone is growing back, so an open area can do nothing but wait. The shop must
        // not be bought meanwhile, although its price is held.
        rock.ripe = false, rock.refilling = true, rock.amount = 0;
        b.Hold(b.grass, 5);  // the next vacuum's price
        b.Shop("Shop", 2, {0, 0, -6});
        PlanMemory memory;
        memory.settling = c.settling;
        const Goal g = PlanGoal(b.level, memory);
        EXPECT_EQ(g.kind, c.kind) << g.text;
        // Both waiting cases give the same kind, so the point tells them apart: none while ground
        // settles, the quarry while its stone restocks.
        EXPECT_EQ(PointOf(b.level, g), c.kind == GoalKind::Deliver ? "Shop" : c.areaDone ? "-" : "Quarry") << g.text;
    }
}

// The memory names live components: blocked ones are not tried, the one worked for is kept.
class AutoplayPlannerMemory : public testsupport::WorldTest {
protected:
    // Points, sources and the memory are matched by component pointer, so a test needs real
    // components to point at. A probe on a new object serves for that.
    engine::Component* Thing(const std::string& name) {
        return World().CreateObject(name).AddComponent<testsupport::Probe>();
    }
};

TEST_F(AutoplayPlannerMemory, BlockedThingsAreLeftAndTheCurrentPointIsKept) {
    LevelBuilder b;
    engine::Component* near = Thing("near");
    engine::Component* orchard = Thing("orchard");
    b.Area("Meadow", b.grass, 4, {0, 0, 5});
    // At 30 the orchard loses to the meadow at 5 unless the memory keeps it, so distance and
    // memory pull in opposite directions.
    b.Area("Orchard", b.grass, 4, {0, 0, 30}).ref = orchard;
    b.Object("Near Tuft", b.grass, 1, {2, 0, 0}).ref = near;
    b.Object("Far Tuft", b.grass, 1, {8, 0, 0});

    Goal g = PlanGoal(b.level, PlanMemory{});
    EXPECT_EQ(PointOf(b.level, g), "Meadow") << "the nearest point";
    EXPECT_EQ(SourceOf(b.level, g), "Near Tuft");

    // The list is a local array that the memory is given to look at, so it has to outlive the
    // PlanGoal calls that use it.
    const engine::Component* blocked[] = {near};
    PlanMemory memory;
    memory.blocked = blocked;
    memory.target = orchard;
    g = PlanGoal(b.level, memory);
    EXPECT_EQ(PointOf(b.level, g), "Orchard") << "the point worked for, though farther";
    EXPECT_EQ(SourceOf(b.level, g), "Far Tuft") << "the blocked tuft is left alone";

    const engine::Component* orchardBlocked[] = {orchard};
    // The new list replaces the old one, so the near tuft is free again. The target is still the
    // orchard, which shows that blocking outweighs keeping the current point.
    memory.blocked = orchardBlocked;
    g = PlanGoal(b.level, memory);
    EXPECT_EQ(PointOf(b.level, g), "Meadow") << "a blocked point is not kept";
}

}  // namespace
}  // namespace app
