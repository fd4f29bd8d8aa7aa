// The level checker over small levels built from the game's own travel templates: trips that
// strand the player, trips nobody reaches, mounts that cannot be ridden, and resources only a
// horn takes, counted only where a rideable dinosaur gets to them.
#include "app/level_checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/level_travel.h"
#include "tests/support/world_fixture.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using IssueKind = LevelIssue::Kind;
using engine::vec3;

// Writes small levels as JSON, runs the level checks on the game's real templates and searches the
// travel and requirement issues for expected fragments; the last test asks FindRoute directly,
// with no world. The fixture links the real assets into a temporary project, WriteLevel lays out
// the ground and the player, and Balloon, Rock and Dino supply pieces that cases join with commas.
// Check must run before lastReport is printed, as it fills in the report that failing expectations
// show. Positions carry the meaning: whether a point lies on the field, on the island or over the
// void decides the outcome.
std::string At(vec3 p) {
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
}

// A project of one scene on the game's assets: the player on a 30 x 30 field at the origin, an
// island of 10 x 10 at x = 40 across the void, a consumer asking for 5 stone, and what the case adds.
class TravelCheckTest : public testsupport::WorldTest {
protected:
    TravelCheckTest() {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        // These are links, not copies, so a test in this class must not write an asset under one
        // of the five directories: the write would land in the real assets. Creating a link throws
        // if it fails, which fails the test before a level is checked.
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        std::ifstream in(real / "project.json");
        std::stringstream project;
        project << in.rdbuf();
        std::string text = project.str();
        // Only the list of scenes is swapped; every other project setting stays as the game has
        // it. The cut runs from the key to the first closing bracket after it, so it relies on a
        // flat list of names. If the key were missing, replace would throw instead of writing a
        // wrong project.
        const size_t from = text.find("\"scenes\"");
        const size_t to = text.find(']', from);
        text.replace(from, to - from + 1, R"("scenes": ["scenes/level.json"])");
        WriteAsset("project.json", text);
    }
    // Removing a link leaves the directory it points to alone. This runs before the base class's
    // destructor, so the links are gone before any cleaning up there. Errors go into ec, because a
    // destructor must not throw.
    ~TravelCheckTest() override {
        std::error_code ec;
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts"}) fs::remove(assetsDir / dir, ec);
    }

    void WriteLevel(const std::string& objects) {
        // Both boxes are 1 high and centred at -0.5, so the ground is at y = 0. The field ends at
        // x = 15 and the island starts at x = 35, which leaves a gap of 20 that cannot be walked.
        // An empty string adds no comma, so the level is valid without extra objects.
        WriteAsset("scenes/level.json", R"({ "objects": [
            { "name": "Level Camera", "template": "LevelCamera" },
            { "name": "Level Systems", "template": "LevelSystems" },
            { "id": "player", "name": "Player", "template": "Player", "position": [0, 1.1, 0] },
            { "name": "Field", "layer": "Ground", "position": [0, -0.5, 0], "components": [
                { "type": "BoxCollider", "size": [30, 1, 30] } ] },
            { "name": "Island", "layer": "Ground", "position": [40, -0.5, 0], "components": [
                { "type": "BoxCollider", "size": [10, 1, 10] } ] },
            { "id": "depot", "name": "Depot", "template": "ConsumeZone", "position": [-8, 0, -8], "components": [
                { "type": "ResourceConsumer", "requiredResources": [
                    { "resource": "@data/resources/stone.json", "amount": 5 } ] } ] },
            { "name": "Consumers", "components": [ { "type": "ResourceConsumersManager",
                "ResourceConsumers": ["#depot:ResourceConsumer"] } ] })" +
                                           (objects.empty() ? "" : "," + objects) + "] }");
    }

    // One balloon is four objects: the balloon at its dock, a point 10 above the dock, a point 10
    // above the arrival and the arrival itself. The three points take the balloon's id with _d, _t
    // and _a added, so several balloons fit in one level if their ids differ. The id is also the
    // name, which is what the issues begin with.
    static std::string Balloon(const std::string& id, vec3 dock, vec3 arrival) {
        const vec3 up = dock + vec3(0, 10, 0), top = arrival + vec3(0, 10, 0);
        return R"({ "id": ")" + id + R"(_d", "name": ")" + id + R"( Depart", "position": )" + At(up) + R"( },
          { "id": ")" + id + R"(_t", "name": ")" + id + R"( Top", "position": )" + At(top) + R"( },
          { "id": ")" + id + R"(_a", "name": ")" + id + R"( Arrival", "position": )" + At(arrival) + R"( },
          { "id": ")" + id + R"(", "name": ")" + id + R"(", "template": "AirBalloon", "position": )" + At(dock) +
               R"(, "components": [ { "type": "FastTravelAirBalloon", "departPoint": "#)" + id + R"(_d",
                 "teleportationPoint": "#)" + id + R"(_t", "arrivalPoint": "#)" + id + R"(_a" } ] })";
    }
    // A rock only a horn takes, with 6 stone.
    static std::string Rock(vec3 at) {
        // With vacuumGather off the vacuum does not count for it. Its 6 stone cover the depot's 5,
        // so a requirement that fails does so for want of a way to take the stone, not for want of
        // stone.
        return R"({ "id": "rock", "name": "Rock", "layer": "Resources", "position": )" + At(at) + R"(,
          "components": [ { "type": "SphereCollider", "radius": 0.8, "center": [0, 0.6, 0] },
            { "type": "SingleResource", "resourceElement": { "resource": "@data/resources/stone.json", "amount": 6 },
              "vacuumGather": false, "resourceCollider": "#rock:SphereCollider" } ] })";
    }
    // With no fields given the template's mount is used as it stands; otherwise a DinoMount entry
    // carries the fields to be changed.
    static std::string Dino(vec3 at, const std::string& mountFields = "") {
        return R"({ "id": "dino", "name": "Dinosaur", "template": "Dino", "position": )" + At(at) +
               (mountFields.empty() ? "" : R"(, "components": [ { "type": "DinoMount", )" + mountFields + " } ]") + " }";
    }

    LevelCheckResult Check() {
        // The report is kept as text because the expectations are checked after this returns, and
        // a bare count of issues would not say what went wrong.
        LevelCheckResult r = RunLevelChecks();
        std::ostringstream report;
        WriteLevelReport(r, report);
        lastReport = report.str();
        return r;
    }
    std::vector<std::string> Details(const LevelCheckResult& r, IssueKind kind) {
        std::vector<std::string> out;
        for (const auto& i : r.issues)
            if (i.kind == kind) out.push_back(i.object + ": " + i.detail);
        return out;
    }
    // Matches a part of a line, so cases need not repeat the whole wording.
    static bool Has(const std::vector<std::string>& lines, const std::string& fragment) {
        for (const auto& l : lines)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    static constexpr const char* kRock = "only a horn takes it";

    std::string lastReport;
};

TEST_F(TravelCheckTest, ATripMustBeReachableAndLeaveAWayBack) {
    // Out leads from the field to the island. Back and Stranded both start on the island and land
    // on the field.
    const std::string out = Balloon("Out", {6, 0, 6}, {40, 0, 0});
    const std::string back = Balloon("Back", {41, 0, 3}, {-6, 0, 6});
    const std::string stranded = Balloon("Stranded", {38, 0, -3}, {-6, 0, -6});
    struct Case { const char* name; std::string objects; std::vector<std::string> travel; };
    // The same Back is faulty alone and fine beside Out, since only Out brings the player to its
    // dock. The third trip from the island is no fault either, because the island can be reached
    // and the trip ends on the field.
    const Case cases[] = {
        {"out only", out, {"Out: the trip leaves the player where no way leads back"}},
        {"out and back", out + "," + back, {}},
        {"back alone, on an island nobody reaches", back, {"Back: the trip cannot be reached"}},
        {"out, back and one more from the island", out + "," + back + "," + stranded, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rock and the dinosaur let the depot's request be met in each case, so an unreachable
        // rock adds no travel issue of its own.
        WriteLevel(c.objects + "," + Rock({4, 0, -6}) + "," + Dino({-4, 1.3f, 4}));
        const auto travel = Details(Check(), IssueKind::Travel);
        // The count is compared as well as the wording, so a case that expects nothing fails on
        // any travel issue.
        EXPECT_EQ(travel.size(), c.travel.size()) << lastReport;
        for (const auto& want : c.travel) EXPECT_TRUE(Has(travel, want)) << want << "\n" << lastReport;
    }
}

TEST_F(TravelCheckTest, ResourcesOnlyAHornTakesCountWhereARideableDinosaurGetsToThem) {
    struct Case { const char* name; std::string objects; bool met; std::string travel; };
    // Without a dinosaur only the requirement fails and no travel issue is expected. With one on
    // the field, a rock at x = 40 lies across the void and is reported as out of reach. In the
    // last case the mount's trigger is pointed at the depot, so the dinosaur stands near the rock
    // but cannot be ridden.
    const Case cases[] = {
        {"no dinosaur", Rock({4, 0, -6}), false, ""},
        {"a dinosaur on the field", Rock({4, 0, -6}) + "," + Dino({-4, 1.3f, 4}), true, ""},
        {"the rock out on the island", Rock({40, 0, 2}) + "," + Dino({-4, 1.3f, 4}), false, kRock},
        {"a mount point that mounts nobody", Rock({4, 0, -6}) + "," + Dino({-4, 1.3f, 4}, R"("mountTriggerGO": "#depot")"),
         false, "its mount point does not call Mount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLevel(c.objects);
        const LevelCheckResult r = Check();
        const auto requirements = Details(r, IssueKind::Requirement);
        const auto travel = Details(r, IssueKind::Travel);
        EXPECT_EQ(requirements.empty(), c.met) << lastReport;
        if (!c.met) {
            EXPECT_TRUE(Has(requirements, "needs 5 Stone")) << lastReport;
        }
        EXPECT_EQ(travel.empty(), c.travel.empty()) << lastReport;
        if (!c.travel.empty()) {
            EXPECT_TRUE(Has(travel, c.travel)) << lastReport;
        }
    }
}

TEST_F(TravelCheckTest, StationsThatSendThePlayerNowhereAndCartsThatCannotMoveAreReported) {
    // The point argument is extra JSON that brings its own leading comma, so leaving it out adds
    // nothing. The target is another station's id, and both stations have to be in the level for
    // the reference to lead anywhere.
    auto station = [](const char* id, vec3 at, const char* target, const std::string& point = "") {
        return R"({ "id": ")" + std::string(id) + R"(", "name": ")" + id + R"(", "template": "TravelStation",
            "position": )" + At(at) + R"(, "components": [ { "type": "FastTravelStation", "stationName": ")" + id +
               R"(", "fastTravelCanvas": "#canvas:Canvas", "targetVCam": "#view:VirtualCamera",
               "targetStations": ["#)" + target + R"(:FastTravelStation"])" + point + " } ] }";
    };
    // The text ends in a comma, so a case must add at least one object after it. Inside is 0.3
    // from station A's centre, within its volume. Void is at x = 20, past the field's edge at 15
    // and short of the island's at 35.
    const std::string shared = R"({ "id": "canvas", "name": "Canvas", "components": [ { "type": "RectTransform" },
          { "type": "Canvas" } ] },
        { "id": "view", "name": "View", "components": [ { "type": "VirtualCamera", "priority": 0 } ] },
        { "id": "inside", "name": "Inside", "position": [8, 1.1, 0.3] },
        { "id": "void", "name": "Void", "position": [20, 1.1, 0] },
        { "id": "cart", "name": "Cart", "position": [0, 0, 10] },
        { "id": "p1", "name": "P1", "position": [2, 0, 10] },)";
    struct Case { const char* name; std::string objects; std::string travel; };
    // The sound pair comes first and must give no travel issue at all. The cases after it change
    // one thing each and look only for the issue that belongs to it.
    const Case cases[] = {
        {"a sound pair", shared + station("A", {8, 0, 0}, "B") + "," + station("B", {-8, 0, 0}, "A"), ""},
        {"a travel point inside its own volume",
         shared + station("A", {8, 0, 0}, "B", R"(, "travelPoint": "#inside")") + "," + station("B", {-8, 0, 0}, "A"),
         "A: FastTravelStation's travel point is inside its own volume"},
        {"a travel point over the void",
         shared + station("A", {8, 0, 0}, "B") + "," + station("B", {-8, 0, 0}, "A", R"(, "travelPoint": "#void")"),
         "B: FastTravelStation's travel point has no ground under it"},
        {"a track of one point",
         shared + R"({ "name": "Track", "components": [ { "type": "CartTrackFollower", "cart": "#cart",
             "trackPoints": ["#p1"] } ] })",
         "Track: CartTrackFollower has no cart or fewer than two track points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLevel(c.objects + "," + Rock({4, 0, -6}) + "," + Dino({-4, 1.3f, 4}));
        const auto travel = Details(Check(), IssueKind::Travel);
        if (c.travel.empty()) {
            EXPECT_TRUE(travel.empty()) << lastReport;
        } else {
            EXPECT_TRUE(Has(travel, c.travel)) << lastReport;
        }
    }
}

// Routes over hand-made links: here the tens of x tell which piece of ground a point is on,
// and one walks only within a piece.
TEST(TravelRoutes, TakeTheFewestTripsAndLeaveOutWhatCannotBeTakenNow) {
    // x from 0 up to 10 is piece 0, from 10 up to 20 piece 1, and so on. A link's exit at 11 and
    // the next one's entry at 12 are therefore joined on foot, while 5 and 15 are not.
    auto piece = [](vec3 p) { return static_cast<int>(std::floor(p.x / 10)); };
    const FootTest foot = [&](vec3 a, vec3 b) { return piece(a) == piece(b); };
    LevelSnapshot s;
    // The order of these calls gives the links their indices, which the expected routes below
    // refer to.
    auto link = [&](vec3 entry, vec3 exit, bool ready = true) -> TravelLink& {
        TravelLink& l = s.links.Add();
        l.entry = entry;
        l.exit = exit;
        l.ready = ready;
        return l;
    };
    link({1, 0, 0}, {11, 0, 0});          // 0: home -> B
    link({12, 0, 0}, {21, 0, 0});         // 1: B -> C
    link({2, 0, 0}, {22, 0, 0}, false);   // 2: home -> C, not ready (a balloon away on a trip)
    link({13, 0, 0}, {3, 0, 0});          // 3: B -> home
    // first is the index of the link to take first, and -1 both when no trip is needed and when
    // there is no route; found tells those two apart.
    struct Case { const char* name; vec3 from, to; bool found; int first, links; };
    // From 0 to 25 link 2 would be a single trip, but it is not ready, so the route takes link 0
    // and then link 1. Nothing comes out at 30 or beyond, so x = 35 is not found.
    const Case cases[] = {
        {"on foot", {0, 0, 0}, {5, 0, 0}, true, -1, 0},
        {"one trip", {0, 0, 0}, {15, 0, 0}, true, 0, 1},
        {"two trips, past the one not ready", {0, 0, 0}, {25, 0, 0}, true, 0, 2},
        {"home again", {14, 0, 0}, {0, 0, 0}, true, 3, 1},
        {"nowhere leads there", {0, 0, 0}, {35, 0, 0}, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Route r = FindRoute(s, c.from, c.to, foot);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(r.link, c.first);
        EXPECT_EQ(r.links, c.links);
    }
    // With the second trip away as well, the far piece is out of reach.
    s.links[1].ready = false;
    EXPECT_FALSE(FindRoute(s, {0, 0, 0}, {25, 0, 0}, foot).found);
}

}  // namespace
}  // namespace app
