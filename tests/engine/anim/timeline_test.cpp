/*
 * Plays timeline assets in a small scene and checks what the tracks do to transforms and which
 * methods the markers call. Each test hands track and marker JSON to Stage, which saves the asset
 * before it loads the scene that refers to it. The test then advances the world with Step and
 * reads back the transforms and the calls that Cue has recorded. Cue has to be registered before
 * scene text names it, so the fixture's constructor does that.
 */
#include "engine/anim/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/world_fixture.h"

namespace {

// Hears the markers, with the game time of each call.
class Cue : public engine::Component {
public:
    // Markers name their method as text, and these strings are what that text is matched with.
    static void Describe(engine::TypeBuilder<Cue>& type) {
        type.Method("Hit", &Cue::Hit).Method("Say", &Cue::Say).Method("Halt", &Cue::Halt);
    }
    std::vector<std::string> heard;
    void Hit() { heard.push_back("Hit"); }
    // The prefix keeps the marker's "arg" visible in the list: "one" is heard as "Say one".
    void Say(std::string s) { heard.push_back("Say " + s); }
    // A marker that stops its own timeline.
    void Halt() {
        // Recorded before the lookup, so the call is heard even on an object without a player,
        // such as "Prop".
        heard.push_back("Halt");
        if (auto* player = sceneObject.GetComponent<engine::TimelinePlayer>()) player->Stop();
    }
};

class TimelineTest : public testsupport::WorldTest {
protected:
    TimelineTest() { engine::TypeRegistry::Instance().Register<Cue>("Cue"); }

    // The director on "Stage" with a child "Actor"; "Prop" is another root of the scene.
    engine::TimelinePlayer& Stage(const std::string& tracks, const std::string& markers,
                                  const std::string& head = "") {
        // The head text goes straight in front of "tracks", so a head that is not empty must end
        // with its own comma.
        WriteAsset("data/timelines/t.json", R"({ "type": "Timeline", )" + head +
                                                R"( "tracks": [ )" + tracks +
                                                R"( ], "markers": [ )" + markers + " ] }");
        LoadSceneText(R"({ "objects": [
          { "name": "Prop", "components": [ { "type": "Cue" } ] },
          { "name": "Stage", "components": [ { "type": "Cue" },
              { "type": "TimelinePlayer", "timeline": "@data/timelines/t.json" } ],
            "children": [ { "name": "Actor", "position": [0, 0, 0] } ] } ] })");
        return *Find("Stage")->GetComponent<engine::TimelinePlayer>();
    }
    // Works for "Prop" and "Stage", which carry a Cue; "Actor" has none.
    std::vector<std::string>& Heard(const std::string& object) {
        return Find(object)->GetComponent<Cue>()->heard;
    }
};

TEST_F(TimelineTest, TracksMoveObjectsAndMarkersCallTheirMethodsOnceEach) {
    // A plain path is looked up below the director, a leading slash starts at the scene's roots,
    // and a marker without a path calls the director's own object.
    engine::TimelinePlayer& player = Stage(
        R"({ "path": "Actor", "property": "position.x", "mode": "Linear", "keys": [[0, 0], [2, 4]] },
           { "path": "/Prop", "property": "rotation.y", "mode": "Linear", "keys": [[0, 0], [2, 90]] })",
        R"({ "time": 0, "method": "Hit" }, { "time": 1, "path": "/Prop", "method": "Say", "arg": "one" },
           { "time": 2, "method": "Say", "arg": "end" })");
    int finished = 0;
    player.OnFinished.AddListener([&] { ++finished; });
    Step(1.0f);
    // Half of each two-second track: 4 * 1/2 = 2 and 90 * 1/2 = 45. The tolerances allow the clock
    // to be about 0.02 s off.
    EXPECT_NEAR(Find("Stage")->FindChild("Actor")->transform.LocalPosition().x, 2.0f, 0.05f);
    EXPECT_NEAR(Find("Prop")->transform.LocalEulerAngles().y, 45.0f, 1.0f);
    EXPECT_EQ(Heard("Stage"), (std::vector<std::string>{"Hit"}));
    EXPECT_EQ(Heard("Prop"), (std::vector<std::string>{"Say one"}));
    // The clock would reach 3 s, past the last key at 2 s, so the value rests on that key exactly
    // and the marker at the end time still fires.
    Step(2.0f);
    EXPECT_FLOAT_EQ(Find("Stage")->FindChild("Actor")->transform.LocalPosition().x, 4.0f);
    EXPECT_EQ(Heard("Stage"), (std::vector<std::string>{"Hit", "Say end"}));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(player.IsFinished());
}

TEST_F(TimelineTest, StoppedOrMovedClockFiresNoMarkersOnTheWay) {
    engine::TimelinePlayer& player = Stage(
        "",
        R"({ "time": 0.5, "method": "Halt" }, { "time": 1, "method": "Hit" }, { "time": 3, "method": "Hit" })");
    Step(2.0f);
    // The marker that stopped the timeline is the last one heard.
    EXPECT_EQ(Heard("Stage"), (std::vector<std::string>{"Halt"}));
    // Jumping to 2.5 passes the marker at 1 without calling it. The next second crosses only the
    // one at 3, hence a single "Hit".
    player.SetTime(2.5f);
    player.Resume();
    Step(1.0f);
    EXPECT_EQ(Heard("Stage"), (std::vector<std::string>{"Halt", "Hit"}));
}

TEST_F(TimelineTest, MissingObjectsAndReceiversAreOneWarningEachAndTheRestPlays) {
    Stage(
        R"({ "path": "Nobody", "property": "position.x", "keys": [[0, 0], [1, 1]] },
             { "path": "Actor", "property": "position.y", "mode": "Linear", "keys": [[0, 0], [1, 3]] })",
        R"({ "time": 0.2, "path": "Actor", "method": "Hit" }, { "time": 0.4, "path": "Actor", "method": "Hit" },
             { "time": 0.6, "method": "Hit" })");
    Step(1.5f);
    EXPECT_FLOAT_EQ(Find("Stage")->FindChild("Actor")->transform.LocalPosition().y, 3.0f);
    EXPECT_EQ(Heard("Stage"), (std::vector<std::string>{"Hit"}));
    // One warning is for the track's "Nobody". The other covers both markers on "Actor", which has
    // no Cue: the second marker does not repeat it.
    EXPECT_EQ(log.Lines(engine::LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(log.Contains("\"Nobody\""));
    EXPECT_TRUE(log.Contains("which no component there has"));
}

}  // namespace
