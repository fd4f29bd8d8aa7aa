/*
 * Plays animators in a small scene and checks poses, state changes, fades, clip events, property
 * tracks and warnings. The fixture writes clips and controllers as JSON assets, spawns a hero that
 * uses them, and steps the world in fixed frames. Most clips move the hero's local x, so that one
 * number tells which state, or which mix of two, is being shown. Parameters and Play calls take
 * effect in the next frame, so tests act, run a frame, then look. A freshly entered or played
 * state shows its starting time in that frame and advances from the one after.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/reflect/type_registry.h"
#include "tests/support/world_fixture.h"

using engine::Animator;
using Lines = std::vector<std::string>;

namespace {

// Hears clip events.
class AnimEar : public engine::Component {
public:
    // Clip events find their target by these names, so a method missing here cannot be called from
    // a clip. The four signatures cover no argument, a whole number, a float and a text.
    static void Describe(engine::TypeBuilder<AnimEar>& type) {
        type.Method("Step", &AnimEar::Step)
            .Method("Count", &AnimEar::Count)
            .Method("Amount", &AnimEar::Amount)
            .Method("Say", &AnimEar::Say);
    }
    Lines heard;
    void Step() { heard.push_back("Step"); }
    void Count(int n) { heard.push_back("Count " + std::to_string(n)); }
    void Amount(float f) {
        char text[32];
        // %g drops trailing zeros, so the argument 1.5 is recorded as "Amount 1.5".
        std::snprintf(text, sizeof text, "Amount %g", static_cast<double>(f));
        heard.push_back(text);
    }
    void Say(std::string s) { heard.push_back("Say " + s); }
};

// A component with a float that clips drive through the property registry.
class AnimGauge : public engine::Component {
public:
    // The starting value doubles as the rest value, which the animator must put back when a state
    // no longer drives the property.
    float fill = 0.25f;
};

// Initialising this constant registers the property before any test body runs. The setter writes
// the animated value and the getter reads the current one. Both cast without a check, so they must
// be given an AnimGauge.
const bool gaugeFill = [] {
    engine::AnimatedProperties::Register(
        "AnimGauge", "fill", [](engine::Component& c, float v) { static_cast<AnimGauge&>(c).fill = v; },
        [](engine::Component& c) { return static_cast<AnimGauge&>(c).fill; });
    return true;
}();

}  // namespace

class AnimatorTest : public testsupport::WorldTest {
protected:
    // Runs before each test body, so the scene text can name both component types by the time it
    // is loaded.
    AnimatorTest() {
        engine::TypeRegistry::Instance().Register<AnimEar>("AnimEar");
        engine::TypeRegistry::Instance().Register<AnimGauge>("AnimGauge");
    }
    // A clip under data/anim/; `head` holds length and loop.
    void Clip(const std::string& name, const std::string& tracks, const std::string& head = R"("length": 1, "loop": true)",
              const std::string& events = "[]") {
        WriteAsset("data/anim/" + name + ".json", R"({ "type": "AnimationClip", )" + head + R"(, "tracks": [ )" +
                                                      tracks + R"( ], "events": )" + events + " }");
    }
    // An empty path means the animator's own object; otherwise it names a descendant such as
    // Body/Gauge. Keys are linear, so expected values can be worked out by plain proportion.
    static std::string Track(const std::string& property, const std::string& keys, const std::string& path = "") {
        return R"({ "path": ")" + path + R"(", "property": ")" + property + R"(", "mode": "Linear", "keys": )" + keys + " }";
    }
    // The _states suffix keeps a controller apart from a clip of the same name, as with "ramp",
    // "tick" and "glow", which would otherwise overwrite each other's file.
    void Controller(const std::string& name, const std::string& body) {
        WriteAsset("data/anim/" + name + "_states.json", R"({ "type": "AnimatorController", )" + body + " }");
    }
    // Hero (animator, two ears) with Body/Gauge and an inactive Body/Lamp.
    Animator* Spawn(const std::string& controller) {
        // The two ears show that an event reaches all matching components. Lamp starts inactive,
        // so a track that switches it on has a visible effect.
        LoadSceneText(R"({ "objects": [ { "name": "Hero", "components": [
            { "type": "Animator", "controller": "@data/anim/)" + controller + R"(_states.json" },
            { "type": "AnimEar" }, { "type": "AnimEar" } ],
            "children": [ { "name": "Body", "children": [
                { "name": "Gauge", "components": [ { "type": "AnimGauge" } ] },
                { "name": "Lamp", "active": false } ] } ] } ] })");
        hero = Find("Hero");
        return hero ? hero->GetComponent<Animator>() : nullptr;
    }
    float X() const { return hero->transform.LocalPosition().x; }
    std::vector<AnimEar*> Ears() const {
        std::vector<AnimEar*> ears;
        hero->GetComponents(ears);
        return ears;
    }

    // Idle/Walk/Jump/Hurt, each holding the hero's x at its own value.
    Animator* SpawnWalker() {
        // Each clip is a single key, so x stays constant within a state: 0, 10, 20 or -10. A value
        // in between can come only from a fade. Jump and Hurt do not loop and last 0.5 s, about
        // five frames of 0.1 s.
        Clip("idle", Track("position.x", "[[0, 0]]"));
        Clip("walk", Track("position.x", "[[0, 10]]"));
        Clip("jump", Track("position.x", "[[0, 20]]"), R"("length": 0.5, "loop": false)");
        Clip("hurt", Track("position.x", "[[0, -10]]"), R"("length": 0.5, "loop": false)");
        // A condition without a mode asks a Bool to be true and a Trigger to be set. Transitions
        // without a duration cut at once. Jump and Hurt have no condition on their way back and
        // leave when their exit time of 1, the clip's end, is reached.
        Controller("walker", R"(
            "parameters": [ { "name": "Walking", "type": "Bool" }, { "name": "Jump", "type": "Trigger" },
                            { "name": "Hurt", "type": "Trigger" } ],
            "states": [ { "name": "Idle", "clip": "@data/anim/idle.json" },
                        { "name": "Walk", "clip": "@data/anim/walk.json" },
                        { "name": "Jump", "clip": "@data/anim/jump.json" },
                        { "name": "Hurt", "clip": "@data/anim/hurt.json" } ],
            "defaultState": "Idle",
            "transitions": [
                { "from": "Idle", "to": "Walk", "conditions": [ { "parameter": "Walking" } ], "duration": 0.5 },
                { "from": "Walk", "to": "Idle", "conditions": [ { "parameter": "Walking", "mode": "False" } ] },
                { "from": "Any", "to": "Jump", "conditions": [ { "parameter": "Jump", "mode": "Trigger" } ] },
                { "from": "Jump", "to": "Idle", "exitTime": 1 },
                { "from": "Any", "to": "Hurt", "conditions": [ { "parameter": "Hurt" } ], "duration": 0.25 },
                { "from": "Hurt", "to": "Idle", "exitTime": 1 } ])");
        return Spawn("walker");
    }

    engine::SceneObject* hero = nullptr;
};

TEST_F(AnimatorTest, MoveBlendWeighsThePoseBetweenTwoClips) {
    Clip("idle", Track("position.x", "[[0, 0]]") + "," + Track("rotation.y", "[[0, 10]]"));
    // Only the run drives the body's height: the idle side blends toward its rest scale of 1.
    Clip("run", Track("position.x", "[[0, 4]]") + "," + Track("rotation.y", "[[0, 50]]") + "," +
                    Track("scale.y", "[[0, 3]]", "Body"));
    // The motions are listed with the higher threshold first, so the blend must work by threshold
    // and not by list order.
    Controller("locomotion", R"(
        "parameters": [ { "name": "Move Blend", "type": "Float" } ],
        "states": [ { "name": "Locomotion", "blend": { "parameter": "Move Blend", "motions": [
            { "threshold": 1, "clip": "@data/anim/run.json" }, { "threshold": 0, "clip": "@data/anim/idle.json" } ] } } ])");
    Animator* animator = Spawn("locomotion");
    ASSERT_NE(animator, nullptr);
    // Values are set through the hashed id and read back by name below, which shows that both
    // reach the same parameter.
    const int moveBlend = Animator::StringToHash("Move Blend");
    struct Case { float blend, x, yaw, height; };
    // At 0.25 x is 0.25 * 4 = 1, yaw is 10 + 0.25 * 40 = 20 and height is 1 + 0.25 * 2 = 1.5.
    // Values of -1 and 3 lie outside the thresholds and show the nearest end clip.
    const Case cases[] = {{0, 0, 10, 1}, {0.25f, 1, 20, 1.5f}, {0.5f, 2, 30, 2}, {1, 4, 50, 3}, {-1, 0, 10, 1}, {3, 4, 50, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        animator->SetFloat(moveBlend, c.blend);
        Frame(0.1f);
        EXPECT_NEAR(X(), c.x, 1e-4f);
        EXPECT_NEAR(hero->transform.LocalEulerAngles().y, c.yaw, 1e-3f);
        EXPECT_NEAR(hero->FindChild("Body")->transform.LocalScale().y, c.height, 1e-4f);
        // The pose is clamped but the parameter is not: after setting 3 it still reads 3.
        EXPECT_FLOAT_EQ(animator->GetFloat("Move Blend"), c.blend);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
}

TEST_F(AnimatorTest, BoolTransitionFiresOnceAndCrossFades) {
    Animator* animator = SpawnWalker();
    ASSERT_NE(animator, nullptr);
    Frame(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetBool("Walking", true);
    Frame(0.1f);
    // The destination counts as the current state from the first frame of the fade, before it has
    // any weight in the pose.
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(X(), 0, 1e-4f);  // the fade starts from the old pose
    // The fade lasts 0.5 s, so a 0.1 s frame adds a fifth of the way from 0 to 10, which is 2.
    for (float expected : {2.0f, 4.0f, 6.0f, 8.0f}) {
        Frame(0.1f);
        EXPECT_NEAR(X(), expected, 1e-3f);
    }
    // Entering a state anew would set its time back, so steadily rising time proves that Walk was
    // entered once.
    float before = animator->NormalizedTime();
    for (int i = 0; i < 5; ++i) {
        Frame(0.1f);
        EXPECT_EQ(animator->CurrentStateName(), "Walk");
        EXPECT_GT(animator->NormalizedTime(), before);  // never re-entered while the bool holds
        before = animator->NormalizedTime();
    }
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(X(), 10, 1e-4f);
    animator->SetBool("Walking", false);
    Frame(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_NEAR(X(), 0, 1e-4f);  // no duration: a cut
}

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    Animator* animator = SpawnWalker();
    ASSERT_NE(animator, nullptr);
    Frame(0.1f);
    // Runs frames and notes state names with repeats collapsed, so tests can compare the route
    // taken without depending on how many frames each state lasted.
    auto record = [&](int frames) {
        Lines states;
        for (int i = 0; i < frames; ++i) {
            Frame(0.1f);
            if (states.empty() || states.back() != animator->CurrentStateName()) states.push_back(animator->CurrentStateName());
        }
        return states;
    };
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->GetBool("Jump"));
    // Twelve frames are more than twice the jump's length, so a trigger left set would show up as
    // a second Jump in the list.
    EXPECT_EQ(record(12), (Lines{"Jump", "Idle"}));  // once through the jump, back at its end
    EXPECT_FALSE(animator->GetBool("Jump"));
    EXPECT_NEAR(X(), 0, 1e-4f);

    // Set during the jump, where no transition takes it, the trigger waits for the way back.
    animator->SetTrigger("Jump");
    // This frame consumes the first trigger and enters Jump. The second trigger is set while
    // already there, and an Any transition does not lead into its own state, so it stays set until
    // Idle takes it.
    Frame(0.1f);
    animator->SetTrigger("Jump");
    // Sixteen frames leave room for two jumps of about five frames each and the return after both.
    EXPECT_EQ(record(16), (Lines{"Jump", "Idle", "Jump", "Idle"}));
    EXPECT_FALSE(animator->GetBool("Jump"));

    // A reset trigger is gone.
    animator->SetTrigger("Hurt");
    // No frame runs between setting and resetting, so the animator has had no chance to act on the
    // trigger.
    animator->ResetTrigger("Hurt");
    Frame(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryState) {
    for (const char* start : {"Idle", "Walk", "Jump"}) {
        SCOPED_TRACE(start);
        Animator* animator = SpawnWalker();
        ASSERT_NE(animator, nullptr);
        // Walking must be true for Walk, which otherwise goes back to Idle by itself, and false
        // for Idle, which otherwise leaves for Walk.
        animator->SetBool("Walking", std::string(start) == "Walk");
        animator->Play(start);
        Frame(0.1f);
        EXPECT_EQ(animator->CurrentStateName(), start);
        animator->SetTrigger("Hurt");
        Frame(0.1f);
        EXPECT_EQ(animator->CurrentStateName(), "Hurt");
        EXPECT_TRUE(animator->IsInTransition());
        // Three frames cover the 0.25 s fade, so x has reached Hurt's own -10, while the 0.5 s
        // clip has not yet ended.
        Step(0.3f, 0.1f);
        EXPECT_NEAR(X(), -10, 1e-4f);
        // An Any transition does not restart the state it leads to.
        animator->SetTrigger("Hurt");
        // The time is about 0.6 here and 0.8 after the next frame. That stays below the exit time
        // of 1, so a smaller value could only mean a restart.
        const float t = animator->NormalizedTime();
        Frame(0.1f);
        EXPECT_GT(animator->NormalizedTime(), t);
        // The next pass spawns another object named Hero, and Find must not meet the old one.
        World().DestroyImmediate(hero);
    }
}

TEST_F(AnimatorTest, PlayJumpsToANormalisedTimeAndCancelsAFade) {
    Clip("ramp", Track("position.x", "[[0, 0], [2, 20]]"), R"("length": 2, "loop": true)");
    // Still has no clip and starts first. Ramp runs a 2 s clip from 0 to 20 at double speed, so x
    // is 20 times the normalised time within a loop.
    Controller("ramp", R"(
        "parameters": [ { "name": "Go", "type": "Bool" } ],
        "states": [ { "name": "Still" }, { "name": "Ramp", "clip": "@data/anim/ramp.json", "speed": 2 } ],
        "transitions": [ { "from": "Still", "to": "Ramp", "conditions": [ { "parameter": "Go" } ], "duration": 1 } ])");
    Animator* animator = Spawn("ramp");
    ASSERT_NE(animator, nullptr);
    Frame(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Still");
    animator->SetBool("Go", true);
    // Starts the one-second fade, which leaves plenty of it for Play to cancel.
    Frame(0.1f);
    EXPECT_TRUE(animator->IsInTransition());
    // A quarter of the 2 s clip is 0.5 s, where x is 5. A leftover fade would pull x toward the
    // Still pose and the check would miss.
    animator->Play("Ramp", 0, 0.25f);
    Frame(0.1f);  // shows exactly the time played
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Ramp");
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.25f);
    EXPECT_NEAR(X(), 5, 1e-4f);
    Frame(0.1f);  // state speed 2 over a 2 s clip: 0.1 normalised per 0.1 s
    EXPECT_NEAR(animator->NormalizedTime(), 0.35f, 1e-5f);
    EXPECT_NEAR(X(), 7, 1e-3f);
    animator->Play("Ramp", 0, 1.5f);  // half-way through the second loop
    Frame(0.1f);
    EXPECT_NEAR(X(), 10, 1e-4f);
}

TEST_F(AnimatorTest, ClipEventsFireOncePerCrossingWithTheirArguments) {
    // Events are listed out of time order. Nobody names a method that no component has, and the
    // last one passes a text to a method that takes a whole number.
    Clip("tick", Track("position.x", "[[0, 0], [1, 1]]"), R"("length": 1, "loop": true)", R"([
        { "time": 0.85, "method": "Say", "arg": "pop" }, { "time": 0, "method": "Step" },
        { "time": 0.33, "method": "Count", "arg": 3 }, { "time": 0.55, "method": "Amount", "arg": 1.5 },
        { "time": 0.6, "method": "Nobody" }, { "time": 0.7, "method": "Count", "arg": "three" } ])");
    Controller("tick", R"("states": [ { "name": "Tick", "clip": "@data/anim/tick.json" } ])");
    Animator* animator = Spawn("tick");
    ASSERT_NE(animator, nullptr);
    const std::vector<AnimEar*> ears = Ears();
    ASSERT_EQ(ears.size(), 2u);
    // Returns what was heard since the last call and empties both ears, so each check sees its own
    // stretch of play.
    auto take = [&] {
        EXPECT_EQ(ears[0]->heard, ears[1]->heard);  // every component with the method hears it
        Lines heard = ears[0]->heard;
        for (AnimEar* ear : ears) ear->heard.clear();
        return heard;
    };
    // The fourth entry comes from the event at 0.7: its text does not fit, so the method is still
    // called, with 0. Nobody leaves no entry.
    const Lines loop = {"Step", "Count 3", "Amount 1.5", "Count 0", "Say pop"};
    Lines twice = loop;
    twice.insert(twice.end(), loop.begin(), loop.end());

    for (int i = 0; i < 20; ++i) Frame(0.1f);  // shows 0, then plays up to 1.9: across one wrap
    EXPECT_EQ(take(), twice);
    // Play moves from 1.9 to 3.9. The events at 2.0, 2.33 and so on up to 3.85 fire in time order,
    // two full rounds within a single frame.
    Frame(2.0f);  // one long frame crosses every event twice more
    EXPECT_EQ(take(), twice);
    // The event has been crossed four times by now, yet the missing method is reported once.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Nobody"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "does not fit"), 1);  // a text for a whole number

    struct Case { const char* what; std::function<void()> act; Lines heard; };
    // The rows build on each other and must keep their order. The seek stops at 0.5, the next row
    // plays to 0.6 and crosses 0.55, and the disabled row stays there. Once enabled, three frames
    // lead to 0.9 and cross 0.7 and 0.85.
    const Case cases[] = {
        {"a seek fires nothing it jumps over", [&] { animator->Play("Tick", 0, 0.5f); Frame(0.1f); }, {}},
        {"playing on from the seek", [&] { Frame(0.1f); }, {"Amount 1.5"}},
        {"disabled: silent and frozen",
         [&] {
             const float x = X();
             animator->SetEnabled(false);
             for (int i = 0; i < 10; ++i) Frame(0.1f);
             EXPECT_FLOAT_EQ(X(), x);
         },
         {}},
        {"enabled again: on from where it stopped",
         [&] {
             animator->SetEnabled(true);
             for (int i = 0; i < 3; ++i) Frame(0.1f);
             EXPECT_NEAR(X(), 0.9f, 1e-4f);
         },
         {"Count 0", "Say pop"}},
        {"played exactly at an event: it fires once",
         [&] {
             // The first frame shows 0.55 itself and fires the event there. The second plays on to
             // 0.65 and must not fire it again.
             animator->Play("Tick", 0, 0.55f);
             Frame(0.1f);
             Frame(0.1f);
         },
         {"Amount 1.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(take(), c.heard);
    }
}

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorHoldsItsPose) {
    Clip("idle", Track("position.x", "[[0, 0]]"));
    Clip("run", Track("position.x", "[[0, 4]]"));
    Controller("locomotion", R"(
        "parameters": [ { "name": "Move Blend", "type": "Float" } ],
        "states": [ { "name": "Locomotion", "blend": { "parameter": "Move Blend", "motions": [
            { "threshold": 0, "clip": "@data/anim/idle.json" }, { "threshold": 1, "clip": "@data/anim/run.json" } ] } } ])");
    Animator* animator = Spawn("locomotion");
    ASSERT_NE(animator, nullptr);
    animator->SetFloat("Move Blend", 0.5f);
    Frame(0.1f);
    EXPECT_NEAR(X(), 2, 1e-4f);
    struct Case { const char* what; std::function<void(bool)> hold; };
    // Both ways of stopping the animator take the same flag, so a single loop can hold and release
    // with either.
    const Case cases[] = {{"component disabled", [&](bool on) { animator->SetEnabled(!on); }},
                          {"object inactive", [&](bool on) { hero->SetActive(!on); }}};
    float blend = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hold(true);
        // Switches between 0.5 and 1, so the new value always differs from the one the pose was
        // frozen with. The first case goes from x = 2 to 4, the second from 4 back to 2.
        blend = blend == 0.5f ? 1.0f : 0.5f;
        animator->SetFloat("Move Blend", blend);  // parameters still take the value
        const float x = X();
        Step(0.5f, 0.1f);
        // Five frames pass with a changed parameter, and x must not follow it until the hold ends.
        EXPECT_FLOAT_EQ(X(), x);
        c.hold(false);
        Frame(0.1f);
        EXPECT_NEAR(X(), blend * 4, 1e-4f);
    }
}

TEST_F(AnimatorTest, PropertyTracksDriveRegisteredPropertiesAndActiveFlags) {
    // The first two tracks can be bound. The others fail for different reasons: an object that
    // does not exist, a property that was not registered, and an object without the component.
    Clip("glow", Track("AnimGauge.fill", "[[0, 0], [1, 1]]", "Body/Gauge") + "," +
                     R"({ "path": "Body/Lamp", "property": "active", "mode": "Constant", "keys": [[0, 0], [0.5, 1]] })" + "," +
                     Track("position.x", "[[0, 1]]", "Body/Missing") + "," + Track("AnimGauge.glow", "[[0, 1]]", "Body/Gauge") +
                     "," + Track("AnimGauge.fill", "[[0, 1]]", "Body"),
         R"("length": 1, "loop": false)");
    Clip("rest", Track("position.x", "[[0, 3]]"));
    Controller("glow", R"("states": [ { "name": "Glow", "clip": "@data/anim/glow.json" },
                                     { "name": "Rest", "clip": "@data/anim/rest.json" } ])");
    Animator* animator = Spawn("glow");
    ASSERT_NE(animator, nullptr);
    // Three tracks cannot be bound: each is one warning, however long the clip plays.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
    auto* gauge = hero->FindChild("Body/Gauge")->GetComponent<AnimGauge>();
    engine::SceneObject* lamp = hero->FindChild("Body/Lamp");
    struct Case { float time, fill; bool lit; };
    // Times go back as well as forward, so the lamp must also switch off again: lit at 0.75, dark
    // at 0.4. Time 2 lies past the end of a clip that does not loop and shows its last pose.
    const Case cases[] = {{0.25f, 0.25f, false}, {0.75f, 0.75f, true}, {0.4f, 0.4f, false}, {2.0f, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        animator->Play("Glow", 0, c.time);
        Frame(0.1f);
        EXPECT_NEAR(gauge->fill, c.fill, 1e-4f);
        EXPECT_EQ(lamp->ActiveSelf(), c.lit);
    }
    // A state that leaves them alone puts them back as they were when the animator started.
    animator->Play("Rest");
    Frame(0.1f);
    EXPECT_FLOAT_EQ(gauge->fill, 0.25f);
    EXPECT_FALSE(lamp->ActiveSelf());
    EXPECT_NEAR(X(), 3, 1e-4f);
    // Still the three warnings from loading, so neither the seeks nor the change of state reported
    // the failed tracks again.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheNormalisedTime) {
    Clip("loop", Track("position.x", "[[0, 0]]"));
    Clip("once", Track("position.x", "[[0, 0]]"), R"("length": 1, "loop": false)");
    Controller("exits", R"(
        "parameters": [ { "name": "Go", "type": "Bool" } ],
        "states": [ { "name": "Loop", "clip": "@data/anim/loop.json" }, { "name": "Once", "clip": "@data/anim/once.json" },
                    { "name": "Next" } ],
        "transitions": [
            { "from": "Loop", "to": "Next", "exitTime": 0.5, "conditions": [ { "parameter": "Go" } ] },
            { "from": "Once", "to": "Next", "exitTime": 0.5, "conditions": [ { "parameter": "Go" } ] } ])");
    // Go is set at 0.7: a looping state waits for 0.5 of its next loop, a single play goes at once.
    struct Case { const char* state; float leavesAt; };
    // Both clips are 1 s long, so normalised time equals seconds and the expected values can be
    // read as either.
    for (const Case c : {Case{"Loop", 1.5f}, Case{"Once", 0.7f}}) {
        SCOPED_TRACE(c.state);
        Animator* animator = Spawn("exits");
        ASSERT_NE(animator, nullptr);
        animator->Play(c.state);
        Frame(0.1f);
        float left = -1;
        for (int i = 1; i <= 20 && left < 0; ++i) {
            // Before step 7 the state is at 0.6, and the frame that follows takes it to 0.7,
            // already past the exit time of 0.5.
            if (i == 7) animator->SetBool("Go", true);
            const float t = animator->NormalizedTime();
            Frame(0.1f);
            // The new state has its own clock, so the time of leaving is the old state's last
            // reading plus this frame's 0.1.
            if (animator->CurrentStateName() == "Next") left = t + 0.1f;
        }
        EXPECT_NEAR(left, c.leavesAt, 0.05f);
        World().DestroyImmediate(hero);
    }
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    Animator* animator = SpawnWalker();
    ASSERT_NE(animator, nullptr);
    Frame(0.1f);
    struct Case { const char* what; std::function<void()> call; };
    const Case cases[] = {
        {"unknown parameter", [&] { animator->SetFloat("Nope", 1); }},
        {"the same name read", [&] { EXPECT_EQ(animator->GetFloat("Nope"), 0.0f); }},
        {"unknown id", [&] { animator->SetBool(12345, true); }},
        {"wrong type", [&] { animator->SetFloat("Walking", 1); }},
        {"trigger set as a bool", [&] { animator->SetBool("Jump", true); }},
        {"unknown state", [&] { animator->Play("Nowhere"); }},
        {"another layer", [&] { animator->Play("Walk", 2); }},
    };
    // The log is not cleared between cases, so these are running totals. The second entry stays at
    // 1 because reading "Nope" repeats a name already reported, and the three repeats of a call
    // add nothing either.
    const int expected[] = {1, 1, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        for (int repeat = 0; repeat < 3; ++repeat) cases[i].call();
        Frame(0.1f);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), expected[i]);
        EXPECT_EQ(animator->CurrentStateName(), "Idle");
        // Calls of the wrong type must not be converted: neither the float for Walking nor the
        // bool for Jump may leave a mark.
        EXPECT_FALSE(animator->GetBool("Walking"));
        EXPECT_FALSE(animator->GetBool("Jump"));
    }

    // Without a controller every call is harmless and the first says why.
    engine::SceneObject& bare = World().CreateObject("Bare");
    auto* none = bare.AddComponent<Animator>();
    log.Clear();
    none->SetTrigger("Jump");
    none->Play("Walk");
    Frame(0.1f);
    EXPECT_EQ(none->CurrentStateName(), "");
    // Two different calls were made, but the missing controller is one cause and is reported once.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, ControllerSwappedMidFadeStartsAfresh) {
    Animator* animator = SpawnWalker();
    ASSERT_NE(animator, nullptr);
    // Starting from Jump means that both ends of the fade lie beyond the first state in the list.
    animator->Play("Jump");
    Frame(0.1f);
    animator->SetTrigger("Hurt");
    Frame(0.1f);
    ASSERT_TRUE(animator->IsInTransition());  // fading out of the fourth state
    Clip("pose", Track("position.x", "[[0, 7]]"));
    Controller("single", R"("states": [ { "name": "Pose", "clip": "@data/anim/pose.json" } ])");
    // The field is assigned directly and nothing else is called, so the animator has to notice the
    // change in its next frame. The new controller has a single state, and any position kept from
    // the old list of four would point past its end.
    animator->controller = engine::AssetDatabase::Instance().Load<engine::AnimatorController>("data/anim/single_states.json");
    Frame(0.1f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Pose");
    EXPECT_NEAR(X(), 7, 1e-4f);
    // Parameters belong to the controller, so those of the old one must be gone as well.
    EXPECT_FALSE(animator->HasParameter("Hurt"));
}
