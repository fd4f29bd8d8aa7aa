/*
 * These tests check who gets called, and in what order, when an Event is raised. Listeners are
 * lambdas, component methods or bindings written in scene text, and each call leaves a line in a
 * list or in the shared journal. TakeJournal hands over the lines so far and empties the journal,
 * so it is also called just to drop lines from setup.
 */
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "tests/support/probe.h"

using testsupport::Journal;
using testsupport::Probe;
using testsupport::TakeJournal;
using Lines = std::vector<std::string>;

class EventTest : public testsupport::WorldTest {};

TEST_F(EventTest, RaisingIteratesASnapshot) {
    engine::Event<int> ev;
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference; its real value is only
    // known once the second listener has been added.
    engine::ListenerId second = 0;
    ev.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        // Added and removed during the raise: both take effect from the next raise.
        ev.AddListener([&](int w) { calls.push_back("late " + std::to_string(w)); });
        ev.RemoveListener(second);
    });
    second = ev.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });
    // The second listener still runs in this raise although the first has just removed it.
    ev.Invoke(1);
    EXPECT_EQ(calls, (Lines{"first 1", "second 1"}));
    calls.clear();
    // This raise adds another late listener, but only the one from the first raise is called, so
    // "late 2" appears once.
    ev.Invoke(2);
    EXPECT_EQ(calls, (Lines{"first 2", "late 2"}));
}

TEST_F(EventTest, ListenersOfDestroyedComponentsAreSkipped) {
    engine::Event<> ev;
    auto* alive = World().CreateObject("Alive").AddComponent<Probe>();
    auto* dead = World().CreateObject("Dead").AddComponent<Probe>();
    alive->label = "alive";
    dead->label = "dead";
    // Bound as component plus method, which lets the event tell when the target is destroyed and
    // lets RemoveListener name the same pair later.
    ev.AddListener(alive, &Probe::Ping);
    ev.AddListener(dead, &Probe::Ping);
    World().Destroy(&dead->sceneObject);
    TakeJournal();
    ev.Invoke();  // dead is marked, not yet torn down
    EXPECT_EQ(TakeJournal(), (Lines{"ping alive"}));
    Frame();
    TakeJournal();
    ev.Invoke();  // and torn down
    EXPECT_EQ(TakeJournal(), (Lines{"ping alive"}));
    ev.RemoveListener(alive, &Probe::Ping);
    ev.Invoke();
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(EventTest, PersistentBindingsRunFirstAndSurviveRemoveAll) {
    LoadSceneText(R"({ "objects": [
        { "id": "src", "name": "Source", "components": [ { "type": "Probe", "label": "src",
          "logUpdates": false,
          "OnPinged": [ { "target": "#sink:Probe", "method": "Add" },
                        { "target": "#sink", "method": "Say", "arg": "hello" } ] } ] },
        { "id": "sink", "name": "Sink", "components": [ { "type": "Probe", "label": "sink",
          "logUpdates": false } ] }
    ] })");
    // No error means that both target forms, with and without a component type, were resolved at
    // load.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    auto* src = Find("Source")->GetComponent<Probe>();
    auto* sink = Find("Sink")->GetComponent<Probe>();
    src->OnPinged.AddListener([&](int) { Journal().push_back("code listener"); });
    TakeJournal();
    src->Ping();  // raises OnPinged(1)
    // The event's own argument goes to Add; the constant text to Say; code listeners last.
    EXPECT_EQ(sink->counter, 1);
    EXPECT_EQ(TakeJournal(), (Lines{"ping src", "sink says hello", "code listener"}));
    // Only the listener added from code goes; the two bindings from the scene text stay.
    src->OnPinged.RemoveAllListeners();
    src->Ping();
    // The second ping raises the event with 2, so Add takes the counter from 1 to 3.
    EXPECT_EQ(sink->counter, 1 + 2);
    EXPECT_EQ(TakeJournal(), (Lines{"ping src", "sink says hello"}));
}
