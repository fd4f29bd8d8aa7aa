/*
 * Checks what loading makes of animation clip and controller files, sound and broken. A test
 * writes JSON as an asset, loads it through the asset database, then compares the resulting object
 * and the number of captured log lines. Apart from JSON that cannot be parsed, a fault costs one
 * log line and the smallest piece that contains it, while the asset itself still loads. Broken
 * controllers are also put on an animator and played for a few frames, to show that the repaired
 * data runs without further errors.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "tests/support/world_fixture.h"

using engine::AnimationClip;
using engine::AnimatorController;
using engine::LogLevel;

class AnimationDataTest : public testsupport::WorldTest {
protected:
    // Writes the text under data/anim/ and loads it from that same path. The result is null when
    // the text cannot be parsed, so callers assert on it before use.
    template <class T>
    T* Load(const std::string& name, const std::string& text) {
        WriteAsset("data/anim/" + name + ".json", text);
        return engine::AssetDatabase::Instance().Load<T>("data/anim/" + name + ".json");
    }
};

TEST_F(AnimationDataTest, TracksFollowTheirKeyMode) {
    // The four tracks cover no mode with two-number keys, linear, constant in lower case, and
    // explicit tangents. The first lists its keys backwards, and the events are out of order too,
    // so the loader has to sort both.
    const AnimationClip* clip = Load<AnimationClip>("modes", R"({ "type": "AnimationClip", "tracks": [
        { "property": "position.x", "keys": [[1, 1], [0, 0]] },
        { "property": "position.y", "mode": "Linear", "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] },
        { "property": "position.z", "mode": "constant", "keys": [[0, 0], [0.5, 2], [1, 1]] },
        { "property": "scale.x", "keys": [[0, 0, 0, 0], [1, 1, 2, 0]] } ],
        "events": [ { "time": 1.5, "method": "Late" }, { "time": 0.2, "method": "Early" } ] })");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->tracks.size(), 4u);
    struct Case { float time, smooth, linear, step, tangents; };
    // In the last column the in-tangent 2 at the second key turns the Hermite curve into s^2, so
    // 0.25 gives 0.0625 and 0.75 gives 0.5625. The step column takes a key's value exactly at its
    // time: 2 at 0.5 and 1 at 1.
    const Case cases[] = {
        {-1, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        {0.25f, 0.15625f, 0.25f, 0, 0.0625f},
        {0.5f, 0.5f, 0.5f, 2, 0.25f},
        {0.75f, 0.84375f, 0.75f, 2, 0.5625f},
        {1, 1, 1, 1, 1},
        {2, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(clip->tracks[0].Evaluate(c.time), c.smooth, 1e-5f);
        EXPECT_NEAR(clip->tracks[1].Evaluate(c.time), c.linear, 1e-5f);
        EXPECT_NEAR(clip->tracks[2].Evaluate(c.time), c.step, 1e-5f);
        EXPECT_NEAR(clip->tracks[3].Evaluate(c.time), c.tangents, 1e-5f);
    }
    // No length given: the last key or event sets it. Events come out in time order.
    EXPECT_FLOAT_EQ(clip->length, 1.5f);
    ASSERT_EQ(clip->events.size(), 2u);
    EXPECT_EQ(clip->events[0].method, "Early");
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AnimationDataTest, BrokenClipDataIsOneLineAndTheRestLoads) {
    // A sound track ending at time 1, placed beside the faults to show that it survives them and
    // that a refused length falls back to its last key.
    const std::string ok = R"({ "property": "position.x", "keys": [[0, 0], [1, 1]] })";
    struct Case {
        const char* what;
        std::string body;
        int errors, warnings;
        std::function<void(const AnimationClip*)> check;
    };
    // Faults are handled in three ways. A bad key, a track without property or keys, and an event
    // without a method are dropped. A negative length and an unusable argument count as not given.
    // A late event and a loop of no length are corrected with a warning instead of an error: the
    // event moves from 5 to 1, and the loop is switched off.
    const Case cases[] = {
        {"negative length", R"("length": -1, "tracks": [)" + ok + "]", 1, 0,
         [](const AnimationClip* c) { EXPECT_FLOAT_EQ(c->length, 1); }},
        {"a bad key", R"("tracks": [ { "property": "position.x", "keys": [[0, 1], [0.5, "x"], [2, 3]] } ])", 1, 0,
         [](const AnimationClip* c) { EXPECT_EQ(c->tracks.at(0).curve.Keys().size(), 2u); }},
        {"a track with no property", R"("tracks": [ { "path": "A", "keys": [[0, 1]] }, )" + ok + "]", 1, 0,
         [](const AnimationClip* c) { EXPECT_EQ(c->tracks.size(), 1u); }},
        {"a track with no keys", R"("tracks": [ { "property": "position.y", "keys": [] }, )" + ok + "]", 1, 0,
         [](const AnimationClip* c) { EXPECT_EQ(c->tracks.size(), 1u); }},
        {"an event past the end", R"("length": 1, "events": [ { "time": 5, "method": "Late" } ])", 0, 1,
         [](const AnimationClip* c) { EXPECT_FLOAT_EQ(c->events.at(0).time, 1); }},
        {"an event with no method", R"("events": [ { "time": 0.1 } ])", 1, 0,
         [](const AnimationClip* c) { EXPECT_TRUE(c->events.empty()); }},
        {"an argument of no usable kind", R"("events": [ { "time": 0.2, "method": "X", "arg": [1] } ])", 1, 0,
         [](const AnimationClip* c) {
             EXPECT_TRUE(std::holds_alternative<std::monostate>(c->events.at(0).argument));
         }},
        {"a loop of no length", R"("loop": true, "length": 0)", 0, 1,
         [](const AnimationClip* c) { EXPECT_FALSE(c->loop); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts below are per case, so lines from the previous clip must go first.
        log.Clear();
        const AnimationClip* clip =
            Load<AnimationClip>("bad" + std::to_string(n++), R"({ "type": "AnimationClip", )" + c.body + " }");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        c.check(clip);
    }
    log.Clear();
    // Cut-off JSON leaves nothing to repair, so this is the one clip here that comes back null.
    EXPECT_EQ(Load<AnimationClip>("garbled", "{ \"type\": \"AnimationClip\", "), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(AnimationDataTest, BrokenControllerDataIsReportedOnceAndPlaysOn) {
    Load<AnimationClip>("flat", R"({ "type": "AnimationClip", "loop": true, "length": 0,
        "tracks": [ { "property": "position.x", "keys": [[0, 2]] } ] })");
    // A is listed first, which makes it the fallback default state, and B gives a transition
    // somewhere real to go.
    const std::string states = R"("states": [ { "name": "A", "clip": "@data/anim/flat.json" }, { "name": "B" } ])";
    // On starts out true, so a broken transition that depends on it and was still evaluated could
    // fire in the first frame and leave A.
    const std::string params = R"("parameters": [ { "name": "On", "type": "Bool", "default": true } ])";
    struct Case {
        const char* what;
        std::string body;
        std::function<void(const AnimatorController*)> check;
    };
    // Transitions that cannot work are kept in the list but marked unusable. An Any transition
    // without conditions counts as one, since nothing would hold it back. A bad blend parameter
    // becomes index -1, and an unknown default state becomes index 0.
    const Case cases[] = {
        {"a transition to an unknown state",
         params + "," + states + R"(, "transitions": [ { "from": "A", "to": "C", "conditions": [ { "parameter": "On" } ] } ])",
         [](const AnimatorController* c) { EXPECT_FALSE(c->transitions.at(0).usable); }},
        {"a condition on an unknown parameter",
         params + "," + states + R"(, "transitions": [ { "from": "A", "to": "B", "conditions": [ { "parameter": "Off" } ] } ])",
         [](const AnimatorController* c) { EXPECT_FALSE(c->transitions.at(0).usable); }},
        {"a condition that does not fit the type",
         params + "," + states +
             R"(, "transitions": [ { "to": "B", "conditions": [ { "parameter": "On", "mode": "Greater" } ] } ])",
         [](const AnimatorController* c) { EXPECT_FALSE(c->transitions.at(0).usable); }},
        {"an Any transition that would fire every frame", params + "," + states + R"(, "transitions": [ { "to": "B" } ])",
         [](const AnimatorController* c) { EXPECT_FALSE(c->transitions.at(0).usable); }},
        {"a blend on a bool",
         params + R"(, "states": [ { "name": "A", "blend": { "parameter": "On", "motions": [
             { "threshold": 0, "clip": "@data/anim/flat.json" }, { "threshold": 1, "clip": "@data/anim/flat.json" } ] } } ])",
         [](const AnimatorController* c) { EXPECT_EQ(c->states.at(0).blend.parameterIndex, -1); }},
        {"an unknown default state", params + "," + states + R"(, "defaultState": "Z")",
         [](const AnimatorController* c) { EXPECT_EQ(c->defaultStateIndex, 0); }},
        {"a parameter named twice",
         R"("parameters": [ { "name": "On", "type": "Bool" }, { "name": "On", "type": "Float" } ], )" + states,
         [](const AnimatorController* c) { EXPECT_EQ(c->parameters.size(), 1u); }},
        {"a missing clip", R"("states": [ { "name": "A", "clip": "@data/anim/none.json" } ])",
         [](const AnimatorController* c) { EXPECT_EQ(c->states.at(0).clip, nullptr); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        const std::string name = "broken" + std::to_string(n++);
        const AnimatorController* controller =
            Load<AnimatorController>(name, R"({ "type": "AnimatorController", )" + c.body + " }");
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << (log.Lines().empty() ? "" : log.Lines()[0].text);
        c.check(controller);
        // Load errors were counted above. From here on the log shows just what playing adds, which
        // must be no error at all.
        log.Clear();
        LoadSceneText(R"({ "objects": [ { "name": ")" + name + R"(", "components": [
            { "type": "Animator", "controller": "@data/anim/)" + name + R"(.json" } ] } ] })");
        for (int i = 0; i < 5; ++i) Frame(0.1f);
        auto* animator = Find(name)->GetComponent<engine::Animator>();
        // Still in A after five frames: no unusable transition fired, and the unknown default
        // state did not leave the animator without a state.
        EXPECT_EQ(animator->CurrentStateName(), "A");
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}
