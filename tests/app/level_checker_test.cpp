// The level checker over small made-up projects, each broken in one way, and over the shipped one.
#include "app/level_checker.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/assets/asset_database.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

using IssueKind = LevelIssue::Kind;

// A project of one level: an inventory of grass and stone, a consumers manager listing "#area",
// and whatever objects the case adds. Two vacuum upgrades; the second costs 5 grass.
class LevelCheckerTest : public testsupport::WorldTest {
protected:
    // Rewrites the shared assets before each test, so a test may replace one of them without
    // affecting the next. The level itself is left for the test to write.
    void SetUp() override {
        WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"] })");
        WriteAsset("data/resources/grass.json", R"({ "type": "Resource", "id": "grass" })");
        WriteAsset("data/resources/stone.json", R"({ "type": "Resource", "id": "stone" })");
        WriteAsset("data/upgrades/v1.json", R"({ "type": "VacuumUpgrade", "requiredResources": [] })");
        WriteAsset("data/upgrades/v2.json", R"({ "type": "VacuumUpgrade", "requiredResources": [
            { "resource": "@data/resources/grass.json", "amount": 5 } ] })");
        // Not in the default upgrade list. Only the test where the price needs the very level
        // being sold swaps it in.
        WriteAsset("data/upgrades/v2_stone.json", R"({ "type": "VacuumUpgrade", "requiredResources": [
            { "resource": "@data/resources/stone.json", "amount": 5 } ] })");
        SetUpgrades(R"("@data/upgrades/v1.json", "@data/upgrades/v2.json")");
    }

    // Replaces the whole template, so it must be called before the check reads it. The list is
    // pasted in as quoted references with commas between them, and an empty string leaves a
    // manager with no upgrades.
    void SetUpgrades(const std::string& list) {
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" },
              { "type": "VacuumUpgradesManager", "upgrades": [ )" + list + R"( ] } ] } ] })");
    }

    // `objects`: extra scene entries (each followed by a comma); `consumers`: the manager's list.
    void WriteLevel(const std::string& objects, const std::string& consumers = R"("#area")",
                    const std::string& file = "scenes/level.json") {
        // The inventory keeps grass and stone only, so a level that asks for another kind has
        // nowhere to hold it. The plain "End" object closes the list after the last comma in the
        // extra objects.
        WriteAsset(file, R"({ "objects": [
            { "name": "Systems", "components": [
              { "type": "Inventory", "resources": [
                { "resource": "@data/resources/grass.json", "amount": 0 },
                { "resource": "@data/resources/stone.json", "amount": 0 } ] },
              { "type": "ResourceConsumersManager", "ResourceConsumers": [ )" + consumers + R"( ] } ] },
            )" + objects + R"(
            { "name": "End" } ] })");
    }

    static std::string Patch(const std::string& name, const std::string& kind, int amount,
                             const std::string& extra = "") {
        // The extra fields land inside the ResourceObject after its resourceElement, so they must
        // start with a comma.
        return R"({ "name": ")" + name + R"(", "components": [ { "type": "ResourceObject",
            "resourceElement": { "resource": "@data/resources/)" + kind + R"(.json", "amount": )" +
               std::to_string(amount) + "}" + extra + R"( } ] },)";
    }
    // A consumer of one requirement, with the requirement row it shows it in.
    static std::string Consumer(const std::string& name, const std::string& id, const std::string& type,
                                const std::string& fields) {
        // The row's id is made from the consumer's id, so two consumers in one level need
        // different ids. Unlike the extra of Patch, the fields here come without a leading comma,
        // because the text already has one before them.
        return R"({ "name": ")" + name + R"(", "id": ")" + id + R"(", "components": [ { "type": ")" + type +
               R"(", "requiredResourcesUI": [ "#)" + id + R"(_row:ResourceElementUI" ], )" + fields + R"( } ],
            "children": [ { "name": "Row", "id": ")" + id + R"(_row", "components": [ { "type": "UIText" },
              { "type": "ResourceElementUI", "requiredAmountText": "#)" + id + R"(_row:UIText" } ] } ] },)";
    }
    static std::string Area(const std::string& kind, int amount, const std::string& id = "area") {
        // The id also goes into the name, so reports can tell two areas apart. A level with a
        // second area must list that id among its consumers as well.
        return Consumer("Area " + id, id, "ResourceConsumer",
                        R"("requiredResources": [ { "resource": "@data/resources/)" + kind +
                            R"(.json", "amount": )" + std::to_string(amount) + " } ]");
    }
    static std::string Shop(int maxLevel) {
        // Only the highest level it may sell is given here. The price comes from the upgrade list,
        // which is why changing that list changes what the shop costs.
        return Consumer("Shop", "shop", "VacuumUpgradeShop", R"("maxUpgradeLevel": )" + std::to_string(maxLevel));
    }

    // Keeps the written report as well as the result, so a failed expectation can print the full
    // list of problems. Each call checks the project again from the files as they are now.
    LevelCheckResult Check() {
        LevelCheckResult r = RunLevelChecks();
        std::ostringstream report;
        WriteLevelReport(r, report);
        lastReport = report.str();
        return r;
    }
    // Issues of the level scene of the given kind.
    static std::vector<LevelIssue> Of(const LevelCheckResult& r, IssueKind kind) {
        // Issues are picked by kind alone and keep their order. Tests for which the scene matters
        // compare it themselves.
        std::vector<LevelIssue> out;
        for (const auto& i : r.issues)
            if (i.kind == kind) out.push_back(i);
        return out;
    }

    std::string lastReport;
};

// One patch of 3 grass meets a need of 40, because a patch restocks unless told otherwise. Later
// cases switch autoRecharge off to make the stock count.
TEST_F(LevelCheckerTest, ASoundLevelPassesAndTheReportSaysSo) {
    WriteLevel(Patch("Grass", "grass", 3) + Area("grass", 40));
    const LevelCheckResult r = Check();
    EXPECT_TRUE(r.Passed()) << lastReport;
    // The whole list is compared: the global manager template is checked as an entry of its own,
    // ahead of the scenes.
    EXPECT_EQ(r.checked, (std::vector<std::string>{"templates/GlobalManager.json", "scenes/level.json"}));
    EXPECT_NE(lastReport.find("ok   scenes/level.json"), std::string::npos) << lastReport;
    EXPECT_NE(lastReport.find("All levels pass."), std::string::npos);
    std::ostringstream out;
    // CheckLevels runs the check again and returns a status, 0 when all is well and 1 in the
    // failing test below.
    EXPECT_EQ(CheckLevels(out), 0) << out.str();
}

TEST_F(LevelCheckerTest, WarningLineFailsItsSceneAndIsListed) {
    // A trigger without a collider warns at start.
    WriteLevel(Patch("Grass", "grass", 3) + Area("grass", 4) +
               R"({ "name": "Loose Trigger", "components": [ { "type": "CustomTrigger" } ] },)");
    const LevelCheckResult r = Check();
    const auto logs = Of(r, IssueKind::Log);
    // Exactly one line is expected, so the rest of the level must load without a warning. ASSERT
    // stops the test before an empty list is indexed.
    ASSERT_EQ(logs.size(), 1u) << lastReport;
    EXPECT_EQ(logs[0].scene, "scenes/level.json");
    EXPECT_NE(logs[0].detail.find("warning: CustomTrigger on Loose Trigger has no collider"), std::string::npos)
        << logs[0].detail;
    EXPECT_NE(lastReport.find("FAIL scenes/level.json"), std::string::npos) << lastReport;
    std::ostringstream out;
    EXPECT_EQ(CheckLevels(out), 1);
}

// The level in this test is sound, so every logged line must be put down to the template and not
// to the scene being checked with it.
TEST_F(LevelCheckerTest, ErrorsInTheGlobalManagerTemplateAreItsOwn) {
    SetUpgrades("");  // a manager with no upgrades is an error line
    WriteLevel(Patch("Grass", "grass", 3) + Area("grass", 4));
    const LevelCheckResult r = Check();
    const auto logs = Of(r, IssueKind::Log);
    ASSERT_FALSE(logs.empty()) << lastReport;
    // The number of lines is left open, but none may name the level scene.
    for (const auto& l : logs) EXPECT_EQ(l.scene, "templates/GlobalManager.json") << l.detail;
    EXPECT_NE(logs[0].detail.find("has no upgrades"), std::string::npos) << logs[0].detail;
}

// Two kinds of issue are expected. Broken references that loading itself complains about come back
// as Log, while names that loading passes over in silence must be found by the checker and come
// back as Reference.
TEST_F(LevelCheckerTest, UnresolvedReferencesFail) {
    struct Case {
        const char* what;
        std::string objects;
        IssueKind kind;
        const char* fragment;
    };
    const Case cases[] = {
        {"object reference", Consumer("Area", "area", "ResourceConsumer", R"("consumptionTrigger": "#nowhere")"),
         IssueKind::Log, "reference #nowhere names no object"},
        {"data asset", Area("gold", 1),
         IssueKind::Log, "missing data asset @data/resources/gold.json"},
        {"template", R"({ "name": "Area", "id": "area", "template": "NoSuchThing" },)", IssueKind::Log,
         "missing template"},
        // Sprites are only opened when drawn: one on a hidden panel says nothing at load.
        {"sprite on a hidden object", Area("grass", 1) + R"({ "name": "Hidden", "active": false,
            "components": [ { "type": "UIImage", "sprite": "sprites/missing.png" } ] },)",
         IssueKind::Reference, "\"sprites/missing.png\", which is not in the assets folder"},
        {"unknown mesh on a hidden object", Area("grass", 1) + R"({ "name": "Hidden", "active": false,
            "components": [ { "type": "MeshRenderer", "mesh": "spere" } ] },)",
         IssueKind::Reference, "names the mesh \"spere\""},
        // Icons named inside a data asset the level uses.
        {"icon in a data asset", Area("gem", 1), IssueKind::Reference,
         "/resourceIcon names \"sprites/gem.png\", which is not in the assets folder"},
    };
    // The gem asset exists, but the picture it names is not written. The scene does not mention
    // the picture either, so the checker must follow the area's reference into the asset to find
    // it.
    WriteAsset("data/resources/gem.json", R"({ "type": "Resource", "id": "gem", "resourceIcon": "sprites/gem.png" })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The grass patch is there so that the cases with a grass area have a source for it, and
        // only the broken name is at fault.
        WriteLevel(Patch("Grass", "grass", 3) + c.objects);
        const LevelCheckResult r = Check();
        EXPECT_FALSE(r.Passed());
        // Looks for one matching issue instead of counting them, since a broken level may raise
        // others. The gem area, for one, asks for a kind that the inventory does not keep.
        bool found = false;
        for (const auto& i : Of(r, c.kind))
            found = found || (i.scene == "scenes/level.json" &&
                              (i.detail.find(c.fragment) != std::string::npos));
        EXPECT_TRUE(found) << lastReport;
    }
}

// Each case fails for a different reason, and the message must name it. In the one with limited
// stock, the rocks hold 3 + 2 = 5 while the two areas want 4 + 2 = 6: either area could be fed
// alone, but not both.
TEST_F(LevelCheckerTest, UnmeetableRequirementsFailWithTheReason) {
    struct Case {
        const char* what;
        std::string objects;
        const char* fragment;
    };
    const Case cases[] = {
        {"no stone at all", Patch("Grass", "grass", 3) + Area("stone", 4),
         "needs 4 stone: the level has no source of it"},
        {"stone needs vacuum level 2, no shop", Patch("Rock", "stone", 3, R"(, "requiredHarvesterLevel": 2)") +
                                                   Area("stone", 4),
         "every source of it needs vacuum level 2, but the level reaches only level 1 (the level has no "
         "VacuumUpgradeShop)"},
        {"stone needs level 3 of two upgrades",
         Patch("Grass", "grass", 3) + Patch("Rock", "stone", 3, R"(, "requiredHarvesterLevel": 3)") +
             Shop(2) + Area("stone", 4),
         "(there are only 2 vacuum upgrades)"},
        {"stone only taken by hand", Patch("Rock", "stone", 3, R"(, "vacuumGather": false)") + Area("stone", 4),
         "its only sources are not gathered by the vacuum"},
        {"stone does not restock and falls short",
         Patch("Rock", "stone", 3, R"(, "autoRecharge": false)") +
             Patch("Rock 2", "stone", 2, R"(, "autoRecharge": false)") + Area("stone", 4) +
             Area("stone", 2, "second"),
         "its 5 in all fall short of the 6 its consumers need together"},
        {"the shop's price is unobtainable",
         Patch("Rock", "stone", 3, R"(, "requiredHarvesterLevel": 2)") + Shop(2) + Area("stone", 4),
         "VacuumUpgradeShop cannot sell vacuum level 2: it costs 5 grass"},
        {"a kind the inventory does not keep",
         Patch("Grass", "grass", 3) + Area("sand", 1),
         "the level's inventory keeps no sand"},
    };
    // Written so that the sand reference resolves. What is left is a requirement the inventory
    // cannot hold, not a missing asset.
    WriteAsset("data/resources/sand.json", R"({ "type": "Resource", "id": "sand" })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The consumer list is worked out from the ids in the scene text. The quotes are part of
        // the search, so "shop" matches the id and not the name Shop or the type
        // VacuumUpgradeShop.
        const bool twoAreas = c.objects.find("\"second\"") != std::string::npos;
        const bool shop = c.objects.find("\"shop\"") != std::string::npos;
        std::string consumers = R"("#area")";
        if (twoAreas) consumers += R"(, "#second")";
        if (shop) consumers += R"(, "#shop")";
        WriteLevel(c.objects, consumers);
        const LevelCheckResult r = Check();
        // A log line here would mean that the made-up scene is itself broken, and the requirement
        // could then fail for the wrong reason.
        EXPECT_TRUE(Of(r, IssueKind::Log).empty()) << lastReport;
        const auto needs = Of(r, IssueKind::Requirement);
        ASSERT_FALSE(needs.empty()) << lastReport;
        bool found = false;
        // One fault can lead to several issues: a shop whose price cannot be had also leaves the
        // area without its stone. The expected reason may be in any of them.
        for (const auto& n : needs) {
            EXPECT_EQ(n.scene, "scenes/level.json");
            found = found || n.detail.find(c.fragment) != std::string::npos;
        }
        EXPECT_TRUE(found) << lastReport;
    }
}

// The counterpart of the failing cases, with the same building blocks. The stock case sits on the
// limit: 3 + 2 = 5 stone for a need of 5 passes. In the factory case, 4 stone take 8 grass at 2
// each, which a restocking patch of 3 can supply over time.
TEST_F(LevelCheckerTest, RequirementsMetThroughUpgradesFactoriesAndStock) {
    struct Case {
        const char* what;
        std::string objects;
    };
    const Case cases[] = {
        {"a shop sells the level that stone needs, paid in grass",
         Patch("Grass", "grass", 3) + Patch("Rock", "stone", 3, R"(, "requiredHarvesterLevel": 2)") + Shop(2) +
             Area("stone", 4)},
        {"enough stock that does not restock",
         Patch("Rock", "stone", 3, R"(, "autoRecharge": false)") +
             Patch("Rock 2", "stone", 2, R"(, "autoRecharge": false)") + Area("stone", 5)},
        {"a factory turns grass into stone",
         Patch("Grass", "grass", 3) + R"({ "name": "Factory", "components": [ { "type": "ResourceFactory",
             "requiredResource": { "resource": "@data/resources/grass.json", "amount": 2 },
             "resourceToSpawn": "@data/spawnables/stone.json", "spawnAmount": 1,
             "autoAddToInventory": true } ] },)" +
             Area("stone", 4)},
    };
    // Ties what the factory puts out to stone. The factory names this asset, and the resource is
    // reached through its resourceType.
    WriteAsset("data/spawnables/stone.json",
               R"({ "type": "SpawnableScriptableResource", "resourceType": "@data/resources/stone.json" })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool shop = c.objects.find("\"shop\"") != std::string::npos;
        WriteLevel(c.objects, shop ? R"("#area", "#shop")" : R"("#area")");
        const LevelCheckResult r = Check();
        EXPECT_TRUE(r.Passed()) << lastReport;
    }
}

// Consumer keys are numbered per level: what one scene's consumers saved while it was checked is
// no progress of the next scene's, whose first consumer asks for another number of kinds.
TEST_F(LevelCheckerTest, EachSceneIsCheckedOnAStoreOfItsOwn) {
    WriteAsset("project.json", R"({ "scenes": ["scenes/level.json", "scenes/second.json"] })");
    // Written out in full because the Consumer helper makes one row, while this area has two
    // requirements and needs a row for each.
    const std::string two = R"({ "name": "Area two", "id": "area", "components": [ { "type": "ResourceConsumer",
          "requiredResourcesUI": [ "#row0:ResourceElementUI", "#row1:ResourceElementUI" ],
          "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 4 },
                                 { "resource": "@data/resources/stone.json", "amount": 4 } ] } ],
        "children": [
          { "name": "Row 0", "id": "row0", "components": [ { "type": "UIText" },
            { "type": "ResourceElementUI", "requiredAmountText": "#row0:UIText" } ] },
          { "name": "Row 1", "id": "row1", "components": [ { "type": "UIText" },
            { "type": "ResourceElementUI", "requiredAmountText": "#row1:UIText" } ] } ] },)";
    WriteLevel(Patch("Grass", "grass", 3) + Area("grass", 4));
    // Both scenes have one consumer, so both would use the same key. If the first scene's saved
    // progress for one kind were still there, this area with two kinds would read it as its own.
    WriteLevel(Patch("Grass", "grass", 3) + Patch("Rock", "stone", 3) + two, R"("#area")", "scenes/second.json");
    const LevelCheckResult r = Check();
    EXPECT_TRUE(r.Passed()) << lastReport;
}

// A shop sells one upgrade a visit: stone of the third vacuum needs two shops, whatever they sell up to.
TEST_F(LevelCheckerTest, EachShopSellsOneUpgrade) {
    // The third upgrade costs 5 grass as well, so the price is no obstacle and only the number of
    // shops decides the level reached.
    WriteAsset("data/upgrades/v3.json", R"({ "type": "VacuumUpgrade", "requiredResources": [
        { "resource": "@data/resources/grass.json", "amount": 5 } ] })");
    SetUpgrades(R"("@data/upgrades/v1.json", "@data/upgrades/v2.json", "@data/upgrades/v3.json")");
    const std::string level = Patch("Grass", "grass", 3) + Patch("Rock", "stone", 3, R"(, "requiredHarvesterLevel": 3)") +
                              Area("stone", 4);
    // The shop may sell up to level 3, but it starts from level 1 and sells one step, so the
    // vacuum stops at 2 and the rock asks for 3.
    WriteLevel(level + Shop(3), R"("#area", "#shop")");
    LevelCheckResult r = Check();
    const auto needs = Of(r, IssueKind::Requirement);
    ASSERT_EQ(needs.size(), 1u) << lastReport;
    EXPECT_NE(needs[0].detail.find("the level reaches only level 2 (a shop sells one upgrade a visit"), std::string::npos)
        << needs[0].detail;
    // The second shop adds the missing step, from 2 to 3. It has its own id and must be in the
    // consumers list too.
    WriteLevel(level + Shop(3) + Consumer("Shop 2", "shop2", "VacuumUpgradeShop", R"("maxUpgradeLevel": 3)"),
               R"("#area", "#shop", "#shop2")");
    r = Check();
    EXPECT_TRUE(r.Passed()) << lastReport;
    EXPECT_NE(lastReport.find("vacuum reaches level 3"), std::string::npos) << lastReport;
}

TEST_F(LevelCheckerTest, TheShopsOwnPriceMustNotNeedTheLevelItSells) {
    // Stone needs vacuum level 2, and level 2 is paid in stone: neither can come first.
    SetUpgrades(R"("@data/upgrades/v1.json", "@data/upgrades/v2_stone.json")");
    // The rock holds 9 stone, more than the price of 5, so quantity is not the problem. The area
    // asks for grass, which can be had, so the shop is the only consumer left to report.
    WriteLevel(Patch("Grass", "grass", 3) + Patch("Rock", "stone", 9, R"(, "requiredHarvesterLevel": 2)") +
                   Shop(2) + Area("grass", 4),
               R"("#area", "#shop")");
    const LevelCheckResult r = Check();
    const auto needs = Of(r, IssueKind::Requirement);
    ASSERT_EQ(needs.size(), 1u) << lastReport;
    // The issue belongs to the shop and not to the rock, and its detail carries the whole chain:
    // the price, the level at hand and the level the price would need.
    EXPECT_EQ(needs[0].object, "Shop");
    EXPECT_NE(needs[0].detail.find("cannot sell vacuum level 2: it costs 5 stone, which cannot be had at "
                                   "vacuum level 1: every source of it needs vacuum level 2"),
              std::string::npos)
        << needs[0].detail;
}

// A spawner does not say which vacuum its piles need; that is written on the object its pool
// copies. The test keeps one scene and rewrites the pile's template before each check, so a change
// in the result can only come from the template.
TEST_F(LevelCheckerTest, SpawnersCountWithTheVacuumLevelTheirPooledObjectNeeds) {
    WriteAsset("data/spawnables/stone.json",
               R"({ "type": "SpawnableScriptableResource", "resourceType": "@data/resources/stone.json" })");
    WriteAsset("templates/Chunk.json", R"({ "objects": [ { "name": "Chunk",
        "components": [ { "type": "ResourceChunk" } ] } ] })");
    // The pools link the stone resource to the Chunk template and the spawnable to the Pile
    // template. The dispenser names only the spawnable, so the checker must go through the pool to
    // reach the pile.
    const std::string pools = R"({ "name": "Pools", "components": [ { "type": "ResourcesPool",
        "resourcesPools": [ { "resource": "@data/resources/stone.json", "resourcePool": { "pooledObject": "Chunk" } } ],
        "spawnableResourcesPools": [ { "resourceScriptable": "@data/spawnables/stone.json",
          "resourcePool": { "pooledObject": "Pile" } } ] } ] },
        { "name": "Dispenser", "components": [ { "type": "ResourceSpawner",
          "resourceToSpawn": "@data/spawnables/stone.json" } ] },)";
    // The extra fields follow the level number directly, so they start with a comma.
    auto pile = [&](int level, const std::string& extra) {
        WriteAsset("templates/Pile.json", R"({ "objects": [ { "name": "Pile", "components": [
            { "type": "SpawnableResource", "spawnableResourceScriptable": "@data/spawnables/stone.json",
              "resourceElement": { "resource": "@data/resources/stone.json", "amount": 4 },
              "requiredHarvesterLevel": )" + std::to_string(level) + extra + R"( } ] } ] })");
    };
    // The need of 30 is far more than the 4 stone of one pile, so the check passes only if a
    // spawner counts as a source that does not run out.
    WriteLevel(pools + Area("stone", 30));

    pile(1, "");
    LevelCheckResult r = Check();
    EXPECT_TRUE(r.Passed()) << lastReport;

    // The pooled object is only copied when first needed; the checker copies it itself.
    pile(2, "");
    r = Check();
    auto needs = Of(r, IssueKind::Requirement);
    ASSERT_EQ(needs.size(), 1u) << lastReport;
    EXPECT_NE(needs[0].detail.find("every source of it needs vacuum level 2"), std::string::npos)
        << needs[0].detail;

    // The level is back at 1, so the requirement can be met again and the broken reference is the
    // one thing left to log. The issue names the template, because the object is not in the scene
    // itself.
    pile(1, R"(, "resourceGO": "#nothing")");
    r = Check();
    const auto logs = Of(r, IssueKind::Log);
    ASSERT_EQ(logs.size(), 1u) << lastReport;
    EXPECT_EQ(logs[0].object, "pooled template templates/Pile.json");
    EXPECT_NE(logs[0].detail.find("reference #nothing names no object"), std::string::npos) << logs[0].detail;
}

TEST_F(LevelCheckerTest, APlayersLevelNeedsAFloorAndSpawnPointsOverGround) {
    WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"], "layers": ["Default", "", "", "", "", "",
        "", "", "", "Player", "", "Ground", "Triggers"] })");
    const std::string ground = R"({ "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
        { "type": "BoxCollider", "size": [20, 1, 20] } ] },
      { "name": "Player", "layer": "Player", "position": [0, 1.1, 0], "components": [
        { "type": "CapsuleCollider", "radius": 0.3, "height": 1 }, { "type": "RigidBody", "useGravity": false },
        { "type": "RigidPlayerController", "groundLayers": ["Ground"] } ] },)";
    const std::string floor = R"({ "name": "Level Floor", "layer": "Triggers", "components": [
        { "type": "BoxCollider", "isTrigger": true }, { "type": "LevelFloor" } ] },)";
    // With x at 5 the spawn point is over the ground. With 15 it is 5 past the edge.
    auto checkpoint = [](float x) {
        return R"({ "name": "Checkpoints", "components": [ { "type": "CheckpointsManager", "checkpoints": ["#cp"] } ] },
          { "id": "cp", "name": "Gate", "components": [ { "type": "Checkpoint", "checkpointPosition": "#spawn" } ] },
          { "id": "spawn", "name": "Spawn", "position": [)" + std::to_string(x) + R"(, 1.1, 0] },)";
    };
    struct Case {
        const char* what;
        std::string objects;
        const char* fault;  // null: the level passes
    };
    // A checkpoint on an island that shows later: its ground is hidden while the level is checked.
    auto islandCheckpoint = [](float x) {
        // The spawn point is a child of the island at x 40, so its x is counted from there. The
        // island's ground covers 35 to 45: an x of 2 puts the point at 42, over the ground, and 8
        // puts it at 48, beside it.
        return R"({ "name": "Checkpoints", "components": [ { "type": "CheckpointsManager", "checkpoints": ["#cp"] } ] },
          { "name": "Island", "active": false, "position": [40, 0, 0], "children": [
            { "name": "Island Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
              { "type": "BoxCollider", "size": [10, 1, 10] } ] },
            { "id": "cp", "name": "Gate", "components": [ { "type": "Checkpoint", "checkpointPosition": "#spawn" } ] },
            { "id": "spawn", "name": "Spawn", "position": [)" + std::to_string(x) + R"(, 1.1, 0] } ] },)";
    };
    // A bonus island beside the level: its spawn point at `spawnX`, its portals over the ground.
    auto bonus = [](float spawnX) {
        // Here the spawn point is not a child, so its x is a world position: 41 is on the island,
        // which covers 35 to 45, and 47 is off it. The entrance at 3 is over the main ground and
        // the exit at 43 over the island, so the portals raise no fault of their own.
        return R"({ "name": "Bonus Island", "layer": "Ground", "position": [40, -0.5, 0], "components": [
            { "type": "BoxCollider", "size": [10, 1, 10] } ] },
          { "name": "Bonus", "components": [ { "type": "DailyBonusArea", "areaSpawnPoint": "#bonusSpawn",
            "entranceGO": "#bonusIn", "exitGO": "#bonusOut" } ] },
          { "id": "bonusIn", "name": "Entrance", "position": [3, 0, 3] },
          { "id": "bonusOut", "name": "Exit", "position": [43, 0, 3] },
          { "id": "bonusSpawn", "name": "Bonus Spawn", "position": [)" + std::to_string(spawnX) + R"(, 1.1, 0] },)";
    };
    const Case cases[] = {
        {"floor and spawn over ground", ground + floor + checkpoint(5), nullptr},
        {"a bonus island with its spawn point on it", ground + floor + bonus(41), nullptr},
        {"a bonus area whose spawn point is off its island", ground + floor + bonus(47),
         "stands over no walkable ground"},
        {"no floor", ground, "no LevelFloor"},
        {"a checkpoint beside the ground", ground + floor + checkpoint(15), "stands over no walkable ground"},
        {"a checkpoint on ground not shown yet", ground + floor + islandCheckpoint(2), nullptr},
        {"a checkpoint beside ground not shown yet", ground + floor + islandCheckpoint(8),
         "stands over no walkable ground"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The consumers list is empty because no area is written, which leaves the floor checks as
        // the only thing the cases vary.
        WriteLevel(c.objects, "");
        const LevelCheckResult r = Check();
        const auto faults = Of(r, IssueKind::Floor);
        if (!c.fault) {
            // A sound case must pass as a whole, not just be without floor issues.
            EXPECT_TRUE(r.Passed()) << lastReport;
            continue;
        }
        // Exactly one fault, so a misplaced spawn point is not reported twice and a missing floor
        // brings no second complaint.
        ASSERT_EQ(faults.size(), 1u) << lastReport;
        EXPECT_NE(faults[0].detail.find(c.fault), std::string::npos) << faults[0].detail;
        EXPECT_NE(lastReport.find("[floor]"), std::string::npos) << lastReport;
    }
}

// The same level is checked twice, first without a quests manager and then with one. An empty list
// of quests is enough the second time: the manager has to be there, not hold anything.
TEST_F(LevelCheckerTest, ALevelsEndFindsTheRegistriesItWipes) {
    const std::string end = R"({ "name": "Level", "components": [ { "type": "LevelTrigger" } ] },)";
    const std::string quests = R"({ "name": "Quests", "components": [ { "type": "QuestsManager", "Quests": [] } ] },)";
    WriteLevel(end, "");
    LevelCheckResult r = Check();
    auto faults = Of(r, IssueKind::LevelEnd);
    ASSERT_EQ(faults.size(), 1u) << lastReport;
    EXPECT_EQ(faults[0].detail, "the level's end wipes registries the level does not hold: QuestsManager");
    EXPECT_NE(lastReport.find("[level end] Level:"), std::string::npos) << lastReport;
    // Writing the level again replaces the scene file, so the second check sees only the new
    // version.
    WriteLevel(end + quests, "");
    r = Check();
    EXPECT_TRUE(r.Passed()) << lastReport;
}

// The shipped project: every scene must load clean and every consumer be satisfiable.
TEST(ShippedLevels, PassTheLevelCheck) {
    // The asset root belongs to the one shared database, so it must point at the real project
    // before CheckLevels reads anything. No fixture is used, because nothing is written here.
    engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    std::ostringstream report;
    const int status = CheckLevels(report);
    // The report is printed on failure, since the status alone does not say which level is at
    // fault.
    EXPECT_EQ(status, 0) << report.str();
}

}  // namespace
}  // namespace app
