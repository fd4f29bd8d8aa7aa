// The rules the bot and the level checker share, over hand-made levels.
#include "app/level_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/level_builder.h"

namespace app {
namespace {

using testsupport::LevelBuilder;

// Checks the rules as plain functions over levels put together in memory, with no world and no
// files. Most tests run a table of cases: LevelBuilder makes a level, AvailableAt or a shop
// function judges it, and the answers are compared with worked numbers. Resources are told apart
// by address, so a question must use the builder that made the level.
TEST(LevelRules, OnlyHandPlacedObjectsRestockByThemselves) {
    struct Case {
        bool autoRecharge, spawnable, restocks;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "recharge " << c.autoRecharge << " spawnable " << c.spawnable);
        EXPECT_EQ(Restocks(c.autoRecharge, c.spawnable), c.restocks);
    }

    // What does not restock counts as stock, however many objects hold it; what does lasts.
    LevelBuilder b;
    // The piles would recharge, but being spawnable they do not restock, so their stock adds up: 4
    // each makes 8. The tuft restocks and is renewable instead.
    b.Object("Pile", b.sand, 1, {}, Restocks(true, true));
    b.Object("Pile 2", b.sand, 1, {}, Restocks(true, true));
    b.Object("Tuft", b.grass, 1, {}, Restocks(true, false));
    const Availability a = AvailableAt(b.level, 1);
    EXPECT_FALSE(a.Renewable(&b.sand));
    EXPECT_EQ(a.Stock(&b.sand), 8);
    EXPECT_TRUE(a.Renewable(&b.grass));
}

TEST(LevelRules, AShopAsksTheNextUpgradesPriceUpToItsLimit) {
    LevelBuilder b;
    // The builder's level already sells the step from 1 to 2 for 5 Grass; this adds the step from
    // 2 to 3.
    b.level.upgrades.Add().needs = {{&b.stone, 3, 0}, {&b.grass, 2, 0}};  // level 3
    struct Case {
        int vacuumLevel, maxLevel;
        std::vector<std::string> price;
        bool soldOut;
    };
    // ShopPrice sees only the level, not the shop's limit. At vacuum level 2 with a limit of 2 it
    // still names the next price, and only ShopSoldOut tells that this shop will not sell it.
    const Case cases[] = {
        {1, 3, {"5 Grass"}, false},
        {2, 3, {"3 Stone", "2 Grass"}, false},
        {2, 2, {"3 Stone", "2 Grass"}, true},
        {3, 3, {}, true},
        {3, 9, {}, true},  // no upgrades past the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vacuum " << c.vacuumLevel << " sold up to " << c.maxLevel);
        b.level.vacuumLevel = c.vacuumLevel;
        std::vector<std::string> price;
        for (const Need& n : ShopPrice(b.level)) price.push_back(std::to_string(n.required) + " " + KindName(n.kind));
        EXPECT_EQ(price, c.price);
        EXPECT_EQ(ShopSoldOut(b.level, c.maxLevel), c.soldOut);
    }
    // A limit of 9 is cut to 3, the level the last upgrade leads to.
    EXPECT_EQ(ShopTop(b.level, 9), 3);
}

TEST(LevelRules, FactoryOutputLastsAsLongAsItsInput) {
    struct Case {
        const char* what;
        std::function<void(LevelBuilder&)> level;
        int vacuumLevel;
        bool renewable;  // glass, the end of the chain
        int stock;
        // The vacuum level from which glass lasts, or kNeverLevel if it does not last at the level
        // asked about.
        int renewableAt;
    };
    const Case cases[] = {
        {"a lasting input makes a lasting output",
         [](LevelBuilder& b) {
             b.Object("Tuft", b.sand, 1, {});
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {});
         },
         1, true, 0, 1},
        {"a finite input makes whole batches only",
         [](LevelBuilder& b) {
             // 11 sand at 5 a batch makes 2 whole batches, and 2 times 3 is 6 glass; the last sand
             // is left over.
             b.Object("Pile", b.sand, 1, {}, false).stock = 11;
             b.Factory("Kiln", b.sand, 5, b.glass, 3, {});
         },
         1, false, 6, kNeverLevel},
        {"held input counts as stock",
         [](LevelBuilder& b) {
             // 4 held sand at 2 a batch gives 2 glass, with no source of sand in the level at all.
             b.Hold(b.sand, 4);
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {});
         },
         1, false, 2, kNeverLevel},
        {"a chain of factories carries its first input through",
         [](LevelBuilder& b) {
             // Kiln is listed before the Mill that feeds it, so one pass in list order would find
             // no sand. The answer of 2 is the level of the grass at the far end.
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {});
             b.Factory("Mill", b.grass, 5, b.sand, 1, {});
             b.Object("Tuft", b.grass, 2, {});
         },
         2, true, 0, 2},
        {"an input too strong for the vacuum makes nothing",
         [](LevelBuilder& b) {
             // The dune would do at vacuum level 2, yet the answer at level 1 is kNeverLevel:
             // RenewableAt does not look beyond the level AvailableAt was given.
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {});
             b.Object("Dune", b.sand, 2, {});
         },
         1, false, 0, kNeverLevel},
        {"an output the vacuum cannot take makes nothing",
         [](LevelBuilder& b) {
             // The glass comes out as an object that asks for level 3, above the vacuum's 2, so
             // lasting sand does not help. The kiln is finished before another object is added, so
             // its reference is not used after the list grows.
             Source& kiln = b.Factory("Kiln", b.sand, 2, b.glass, 1, {});
             kiln.intoInventory = false;
             kiln.spawnable = &b.sandPile;
             b.level.NoteSpawnable({&b.sandPile, &b.glass, 3, 1, true, true});
             b.Object("Tuft", b.sand, 1, {});
         },
         2, false, 0, kNeverLevel},
        {"two factories feeding each other make nothing by themselves",
         [](LevelBuilder& b) {
             // Each could run on the other's output, but nothing starts the loop, so both must
             // settle at nothing.
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {});
             b.Factory("Crusher", b.glass, 1, b.sand, 2, {});
         },
         3, false, 0, kNeverLevel},
        {"a factory out of play makes nothing now",
         [](LevelBuilder& b) {
             b.Object("Tuft", b.sand, 1, {});
             b.Factory("Kiln", b.sand, 2, b.glass, 1, {}).active = false;
         },
         -1, false, 0, kNeverLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh builder for each case, because the case's function changes the level it is
        // given.
        LevelBuilder b;
        c.level(b);
        // A negative level asks what is in play now, at vacuum level 1.
        const Availability a = c.vacuumLevel < 0 ? AvailableAt(b.level, 1, Scope{Scope::Now, {}})
                                                 : AvailableAt(b.level, c.vacuumLevel);
        EXPECT_EQ(a.Renewable(&b.glass), c.renewable);
        EXPECT_EQ(a.Stock(&b.glass), c.stock);
        EXPECT_EQ(a.RenewableAt(&b.glass), c.renewableAt);
    }
}

TEST(LevelRules, GatheringLevelsCountPadsByWhatTheirPoolHandsOut) {
    LevelBuilder b;
    b.Object("Dune", b.sand, 3, {});
    // The heap restocks and asks only for level 1, but the vacuum cannot take it. It sets byHand
    // and leaves the lowest level at the pad's 2, and it does not make sand renewable at level 1.
    b.Object("Sand Heap", b.sand, 1, {}).vacuum = false;
    Source& pad = b.Pad("Gift", {}, 2);
    GatheringLevels g = GatheringLevelsOf(b.level, &b.sand);
    EXPECT_EQ(g.lowest, 2);
    EXPECT_EQ(g.highest, 3);
    EXPECT_TRUE(g.byHand);
    EXPECT_TRUE(AvailableAt(b.level, 2).Renewable(&b.sand)) << "the pad lasts";
    EXPECT_FALSE(AvailableAt(b.level, 1).Renewable(&b.sand));

    game::SpawnableScriptableResource unpooled;  // a description the level keeps no pool for
    unpooled.resourceType = &b.sand;
    // With no pool behind its description the pad gives nothing that can be counted, so the lowest
    // level moves up from 2 to the dune's 3.
    pad.spawnable = &unpooled;
    g = GatheringLevelsOf(b.level, &b.sand);
    EXPECT_EQ(g.lowest, 3);
    EXPECT_FALSE(AvailableAt(b.level, 2).Renewable(&b.sand));
}

}  // namespace
}  // namespace app
