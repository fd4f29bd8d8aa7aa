/*
 * Checks components that turn contacts or direct calls into events. The contact tests load a box
 * trigger at the origin, hook listeners that append lines such as "enter V" to one shared list,
 * move kinematic visitors in and out, and count the lines. Frames must run after each move for the
 * contacts to be reported. The last two tests need no bodies: they call the components directly
 * and compare the order in which events fired.
 */
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/common/animator_event_trigger.h"
#include "game/common/custom_object_type_trigger.h"
#include "game/common/custom_trigger.h"
#include "game/common/multi_event_trigger.h"
#include "tests/support/world_fixture.h"

using namespace engine;

class CustomTriggerTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        // Zones list their layers by name while visitors get theirs by number, so the names must
        // be set before a scene is loaded.
        Layers::SetName(8, "Eight");
        Layers::SetName(9, "Nine");
    }
    // A kinematic visitor that can be moved in and out of the volume at the origin.
    SceneObject& Visitor(const std::string& name, int layer, const char* objectType = nullptr) {
        // The visitor starts at height 10, clear of the zone, so spawning it makes no contact.
        // objectType is pasted in as raw JSON, so the caller supplies the quotes or brackets; null
        // leaves the component out, which differs from the type Default.
        std::string json = R"({ "name": ")" + name + R"(", "position": [0, 10, 0], "layer": )" +
                           std::to_string(layer) + R"(, "components": [ { "type": "SphereCollider", "radius": 0.3 },
                           { "type": "RigidBody", "isKinematic": true })";
        if (objectType) json += std::string(R"(, { "type": "ObjectType", "objectType": )") + objectType + "}";
        json += "] }";
        auto roots = SpawnText(R"({ "objects": [ )" + json + " ] }", "visitor_" + name + ".json");
        return *roots.back();
    }
    // Takes a number of 0.02 s frames and hides the base fixture's Step, which takes seconds.
    // Step(0.2f) in this class would convert to 0 and run no frame.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) World().Frame(0.02f);
    }
    std::vector<std::string> seen;
    void Watch(game::ContactEnterEvent& enter, game::ContactStayEvent& stay, game::ContactExitEvent& exit) {
        // The events hand over the visitor's collider, not the zone's, so each line carries the
        // visitor's name.
        enter.AddListener([this](Collider* c) { seen.push_back("enter " + c->sceneObject.name); });
        stay.AddListener([this](Collider* c) { seen.push_back("stay " + c->sceneObject.name); });
        exit.AddListener([this](Collider* c) { seen.push_back("exit " + c->sceneObject.name); });
    }
    int Count(const std::string& line) { return static_cast<int>(std::count(seen.begin(), seen.end(), line)); }
};

TEST_F(CustomTriggerTest, LayerMaskAndTriggerOnceFilterEntries) {
    struct Case { const char* layers; bool once; int layer; int enters; };
    const Case cases[] = {
        {"[]", false, 8, 0},          // empty mask reports nothing
        {"[\"Eight\"]", false, 8, 2},  // accepted, two entries
        {"[\"Eight\"]", false, 9, 0},  // other layer
        {"[\"Eight\"]", true, 8, 1},   // trigger-once: only the first entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layers) + (c.once ? " once" : "") + " layer " + std::to_string(c.layer));
        // Each case names its visitor V, so lines left from the case before would be added to this
        // one's counts.
        seen.clear();
        auto roots = LoadSceneText(std::string(R"({ "objects": [ { "name": "Zone", "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
            { "type": "CustomTrigger", "layers": )") + c.layers + R"(, "triggerOnce": )" +
                                   (c.once ? "true" : "false") + R"( } ] } ] })");
        auto* trigger = roots[0]->GetComponent<game::CustomTrigger>();
        ASSERT_NE(trigger, nullptr);
        Watch(trigger->OnEnter, trigger->OnStay, trigger->OnExit);
        SceneObject& v = Visitor("V", c.layer);
        // A second round is what tells trigger-once from a plain zone: both report the first
        // entry, but only the plain one reports the next. Three frames inside leave time for a
        // stay after the entry.
        for (int round = 0; round < 2; ++round) {
            v.transform.SetPosition({0, 0, 0});
            Step(3);
            v.transform.SetPosition({0, 10, 0});
            Step(2);
        }
        EXPECT_EQ(Count("enter V"), c.enters);
        // Stays and exits of accepted objects are reported even once spent.
        const bool accepted = c.enters > 0;
        EXPECT_EQ(Count("exit V"), accepted ? 2 : 0);
        EXPECT_EQ(Count("stay V") > 0, accepted);
    }
}

TEST_F(CustomTriggerTest, SetEnabledSwitchesTheTriggersCollider) {
    auto roots = LoadSceneText(R"({ "objects": [ { "name": "Zone", "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
        { "type": "CustomTrigger", "layers": ["Eight"] } ] } ] })");
    auto* trigger = roots[0]->GetComponent<game::CustomTrigger>();
    Watch(trigger->OnEnter, trigger->OnStay, trigger->OnExit);
    EXPECT_EQ(trigger->GetCollider(), roots[0]->GetComponent<Collider>());
    trigger->SetEnabled(false);
    SceneObject& v = Visitor("V", 8);
    v.transform.SetPosition({0, 0, 0});
    Step(3);
    EXPECT_TRUE(seen.empty());
    // The visitor has been inside since before this call and does not move again, so the entry has
    // to come from the collider being switched on.
    trigger->SetEnabled(true);
    Step(1);
    EXPECT_EQ(Count("enter V"), 1);
}

// A visitor passes when its types include nothing outside the zone's mask. Everything contains
// CannonBall but other types too, so an overlap is not enough. Default passes, while a visitor
// with no ObjectType component is refused.
TEST_F(CustomTriggerTest, ObjectTypeTriggerAcceptsSubsetsOfItsMask) {
    auto roots = LoadSceneText(R"({ "objects": [ { "name": "Target", "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
        { "type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"] } ] } ] })");
    ASSERT_EQ(log.Count(LogLevel::Error), 0) << log.Lines()[0].text;
    auto* trigger = roots[0]->GetComponent<game::CustomObjectTypeTrigger>();
    Watch(trigger->OnEnter, trigger->OnStay, trigger->OnExit);
    struct Case { const char* name; const char* type; bool enters; };
    const Case cases[] = {{"Ball", "[\"CannonBall\"]", true}, {"Plain", "\"Default\"", true},
                          {"Untyped", nullptr, false}, {"Wall", "[\"DestructableWall\"]", false},
                          {"All", "\"Everything\"", false}};
    // One zone serves all the cases; the distinct visitor names keep their counts apart, so the
    // list is not cleared.
    for (const Case& c : cases) {
        SceneObject& v = Visitor(c.name, 0, c.type);
        v.transform.SetPosition({0, 0, 0});
        Step(2);
        v.transform.SetPosition({0, 10, 0});
        Step(2);
        EXPECT_EQ(Count(std::string("enter ") + c.name), c.enters ? 1 : 0) << c.name;
    }
}

TEST_F(CustomTriggerTest, MultiEventTriggerFiresEachSubEventOnceThenTheMainEvent) {
    auto& o = World().CreateObject("Multi");
    auto* multi = o.AddComponent<game::MultiEventTrigger>();
    multi->events.resize(3);
    std::vector<std::string> fired;
    // The index is captured by value because the listeners run after the loop has ended, when a
    // reference to it would dangle.
    for (int i = 0; i < 3; ++i)
        multi->events[static_cast<size_t>(i)].AddListener([&fired, i] { fired.push_back(std::to_string(i)); });
    multi->mainEvent.AddListener([&] { fired.push_back("main"); });
    // The first 2 fires and its repeat is ignored; then 0 fires, and 1 completes the set, so the
    // main event follows at once. After that 3 and -1 are out of range and the last 1 is already
    // spent, so nothing more fires.
    for (int index : {2, 2, 0, 1, 3, -1, 1}) multi->TriggerEvent(index);
    EXPECT_EQ(fired, (std::vector<std::string>{"2", "0", "1", "main"}));
}

TEST_F(CustomTriggerTest, AnimatorEventTriggerFiresByIndexAndId) {
    auto& o = World().CreateObject("Anim");
    auto* t = o.AddComponent<game::AnimatorEventTrigger>();
    t->events.resize(2);
    // The ids have to be in place before the first frame, when the map is built from them.
    t->events[0].id = "open";
    t->events[1].id = "close";
    std::vector<std::string> fired;
    t->events[0].customEvent.AddListener([&] { fired.push_back("open"); });
    t->events[1].customEvent.AddListener([&] { fired.push_back("close"); });
    Frame();  // OnStart builds the id map
    t->FireEventId("close");
    t->FireEventId("missing");
    t->FireEventIndex(0);
    // One past the last event: like the unknown id, it must fire nothing and leave the list at the
    // two valid calls, in call order.
    t->FireEventIndex(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"close", "open"}));
}
