// The level checker's judgement of what guides the player, over small made-up levels: each
// broken hint, intro and boat is reported with the reason.
#include "app/level_guidance_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

namespace app {
namespace {

// Builds a one-scene project on disk, runs the level checks over it and compares the guidance
// issues with an exact list. SetUp writes what stays the same; Guidance writes the scene from a
// test's objects, runs the checks and turns the issues of its kind into "object: detail" lines.
// The tests compare whole vectors, so a missing issue, an extra one or a changed order fails. A
// timeline has to be on disk before Guidance is called, because the checks run inside that call.
class LevelGuidanceCheckTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        // This path must stay the one Guidance writes, or the checks would not look at the test's
        // objects.
        WriteAsset("project.json", R"({ "scenes": ["scenes/level.json"] })");
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" } ] } ] })");
        WriteAsset("data/resources/grass.json", R"({ "type": "Resource", "id": "grass" })");
    }
    std::vector<std::string> Guidance(const std::string& objects) {
        WriteAsset("scenes/level.json", R"({ "objects": [ )" + objects + R"( ] })");
        std::vector<std::string> out;
        // Issues of other kinds are dropped, so what else these bare scenes lack does not disturb
        // the expected lists. The loop's range is a member of the returned result, which keeps
        // that result alive until the loop ends.
        for (const auto& i : RunLevelChecks().issues)
            if (i.kind == LevelIssue::Kind::Guidance) out.push_back(i.object + ": " + i.detail);
        return out;
    }
};

TEST_F(LevelGuidanceCheckTest, HintsWithoutTargetSubjectArrowOrManagerAreReported) {
    const std::string grass =
        R"("t_resourceElement": { "resource": "@data/resources/grass.json", "amount": 3 })";
    // Good has a target, a resource to wait for and a place in the manager's list, so it must stay
    // silent. The other three hints each lack exactly one of these, and the manager itself names
    // no arrow.
    const auto issues = Guidance(R"(
        { "id": "t", "name": "Target" },
        { "id": "good", "name": "Good", "components": [ { "type": "HintPropertyHolder", "targetTransform": "#t",
            "triggerCondition": "ResourceCollection", )" +
                                 grass + R"( } ] },
        { "id": "blind", "name": "Blind", "components": [ { "type": "HintPropertyHolder",
            "triggerCondition": "ResourceCollection", )" +
                                 grass + R"( } ] },
        { "id": "mute", "name": "Mute", "components": [ { "type": "HintPropertyHolder", "targetTransform": "#t",
            "triggerCondition": "UnlockArea" } ] },
        { "id": "stray", "name": "Stray", "components": [ { "type": "HintPropertyHolder", "targetTransform": "#t",
            "triggerCondition": "ResourceCollection", )" +
                                 grass + R"( } ] },
        { "name": "Hints", "components": [ { "type": "HintsManager",
            "hints": ["#good:HintPropertyHolder", "#blind:HintPropertyHolder", "#mute:HintPropertyHolder"] } ] })");
    // The manager's own issue comes first although it is the last object in the scene.
    EXPECT_EQ(issues, (std::vector<std::string>{
                          "Hints: has no hint arrow to show",
                          "Blind: the hint has no target to point at",
                          "Mute: the hint's trigger condition names no area: it never shows",
                          "Stray: no hints manager lists this hint: it never starts",
                      }));
}

TEST_F(LevelGuidanceCheckTest, IntroWhoseTimelineNeverHandsOverOrMissesItsObjectsIsReported) {
    // Shake carries no path and draws no issue here, while Wave is looked for at "/Ghost", which
    // the scene does not have. Neither marker calls FinishCinematic, which gives the second issue.
    WriteAsset("data/timelines/intro.json", R"({ "type": "Timeline", "length": 2,
        "tracks": [ { "path": "/Nowhere", "property": "position.x", "keys": [[0, 0], [1, 1]] } ],
        "markers": [ { "time": 0.5, "method": "Shake" }, { "time": 1, "path": "/Ghost", "method": "Wave" } ] })");
    const auto issues = Guidance(R"(
        { "name": "Intro", "components": [ { "type": "TimelinePlayer", "timeline": "@data/timelines/intro.json", "playOnStart": false },
                                           { "type": "CinematicIntroController" } ] })");
    EXPECT_EQ(issues,
              (std::vector<std::string>{
                  "Intro: data/timelines/intro.json: nothing at \"/Ghost\" answers Wave",
                  "Intro: data/timelines/intro.json never calls FinishCinematic: the intro never "
                  "hands over",
                  "Intro: data/timelines/intro.json: the track of \"/Nowhere\" names no object",
              }));
}

TEST_F(LevelGuidanceCheckTest, BoatsThatCannotSailAndACharacterThatCannotBoardAreReported) {
    // Both owners point at the same platform, which has neither start nor end, so the one broken
    // boat is reported twice, each time in the words of the object that uses it.
    const auto issues = Guidance(R"(
        { "id": "mover", "name": "Mover", "components": [ { "type": "MovablePlatform" } ] },
        { "name": "Tutorial", "components": [ { "type": "TutorialLevelManager", "boat": "#mover:MovablePlatform" } ] },
        { "name": "Arrival", "components": [ { "type": "GrassIntro", "boat": "#mover:MovablePlatform" } ] })");
    EXPECT_EQ(
        issues,
        (std::vector<std::string>{
            "Tutorial: the tutorial's boat cannot sail: it needs a platform, a start and an end",
            "Tutorial: the tutorial has no creature controller to walk the character onto the boat",
            "Arrival: the arrival's boat cannot sail: it needs a platform, a start and an end",
            "Arrival: the arrival has no boat camera",
            "Arrival: the arrival has no seat on the boat for the character",
        }));
}

}  // namespace
}  // namespace app
