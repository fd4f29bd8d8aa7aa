/*
 * These tests pin down when component hooks run: on scene load, template copy, activation,
 * disabling, destruction and unload. Probe components write a line per hook into a shared journal,
 * and each test compares the exact sequence, so both order and absence are checked. TakeJournal
 * empties the journal as it reads it, which is why it is often called once before the action under
 * test. The length of a frame matters throughout, since a physics step of 0.02 s adds step lines.
 * The last tests cover the step accumulator and transform parenting.
 */
#include <gtest/gtest.h>

#include "engine/assets/object_builder.h"
#include "tests/support/probe.h"

using engine::SceneObject;
using testsupport::Journal;
using testsupport::Probe;
using testsupport::TakeJournal;
using Lines = std::vector<std::string>;

class LifecycleTest : public testsupport::WorldTest {};

TEST_F(LifecycleTest, SceneLoadRunsEveryCreateThenEveryEnableThenEveryStartBeforeAnyUpdate) {
    LoadSceneText(R"({ "objects": [
        { "id": "a", "name": "A", "components": [ { "type": "Probe", "label": "A" } ] },
        { "name": "B", "parent": "a", "components": [ { "type": "Probe", "label": "B" } ] },
        { "name": "C", "active": false, "components": [ { "type": "Probe", "label": "C" } ] },
        { "name": "D", "components": [ { "type": "Probe", "label": "D", "enabled": false } ] }
    ] })");
    // D is created but neither enabled nor started, because its object is active while the
    // component is off. C gets no hook at all, because its object is inactive.
    EXPECT_EQ(TakeJournal(), (Lines{"create A", "create B", "create D", "enable A", "enable B",
                                    "start A", "start B"}));
    Frame(0.01f);  // shorter than a physics step: updates only
    EXPECT_EQ(TakeJournal(), (Lines{"update A", "update B"}));
    // The inactive object waits for its first activation.
    Find("A");
    // The true argument includes inactive objects; C's probe has not been created yet in the sense
    // of its hook, but it can already be found.
    auto* c = World().FindFirstOfType<Probe>(true);
    ASSERT_NE(c, nullptr);
    for (auto& r : World().ActiveScene().Roots())
        if (r->name == "C") r->SetActive(true);
    // Create and enable run inside SetActive itself, while start waits for the next frame.
    EXPECT_EQ(TakeJournal(), (Lines{"create C", "enable C"}));
    // 0.01 + 0.005 = 0.015 s has gathered so far, still under one physics step, so no step lines
    // appear.
    Frame(0.005f);
    EXPECT_EQ(TakeJournal(), (Lines{"start C", "update A", "update B", "update C"}));
}

TEST_F(LifecycleTest, TemplateCopyRunsCreateAndEnableInsideTheCopyCall) {
    WriteAsset("templates/Pair.json", R"({ "objects": [
        { "name": "Root", "components": [ { "type": "Probe", "label": "root" } ],
          "children": [ { "name": "Kid", "components": [ { "type": "Probe", "label": "kid" } ] } ] }
    ] })");
    SceneObject& parent = World().CreateObject("Parent");
    SceneObject* copy = engine::Instantiate(
        engine::AssetDatabase::Instance().LoadTemplate("Pair"), &parent.transform);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &parent);
    // The whole copy is created, parent before child, before any part of it is enabled. Start is
    // absent because it waits for the next frame.
    EXPECT_EQ(TakeJournal(), (Lines{"create root", "create kid", "enable root", "enable kid"}));
    Frame(0.01f);
    EXPECT_EQ(TakeJournal(), (Lines{"start root", "start kid", "update root", "update kid"}));
    // A second copy is a separate tree.
    SceneObject* second = engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("Pair"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, copy);
    // Without a parent argument the copy becomes a root.
    EXPECT_EQ(second->Parent(), nullptr);
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeStartsBeforeItsFirstUpdate) {
    SceneObject& o = World().CreateObject("O");
    auto* p = o.AddComponent<Probe>();
    // The label is still "?" because both hooks ran inside AddComponent, before the caller had a
    // pointer to set it through.
    EXPECT_EQ(TakeJournal(), (Lines{"create ?", "enable ?"}));
    p->label = "P";
    // Exactly one physics step long, so the journal shows the full order: start, then step, then
    // update.
    World().Frame(0.02f);
    EXPECT_EQ(TakeJournal(), (Lines{"start P", "step P", "update P"}));
}

TEST_F(LifecycleTest, DisablingComponentAndDeactivatingObjectRunTheirHooks) {
    SceneObject& parent = World().CreateObject("Parent");
    SceneObject& child = World().CreateObject("Child", &parent);
    auto* a = parent.AddComponent<Probe>();
    a->label = "a";
    auto* b = child.AddComponent<Probe>();
    b->label = "b";
    TakeJournal();
    a->SetEnabled(false);
    EXPECT_EQ(TakeJournal(), (Lines{"disable a"}));
    // Only b reports a disable here: a was already disabled and must not get the hook twice.
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag is untouched, so it comes back by itself when the parent does.
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_EQ(TakeJournal(), (Lines{"disable b"}));
    // a stays off, since its own enabled flag is still false; activating the object does not
    // override it.
    parent.SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"enable b"}));
    a->SetEnabled(true);
    EXPECT_EQ(TakeJournal(), (Lines{"enable a"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    // The killer updates first, so the victims' own updates this frame must be skipped.
    SceneObject& killer = World().CreateObject("Killer");
    auto* s = killer.AddComponent<testsupport::Scripted>();
    SceneObject& victim = World().CreateObject("Victim");
    SceneObject& kid = World().CreateObject("Kid", &victim);
    auto* v = victim.AddComponent<Probe>();
    v->label = "v";
    kid.AddComponent<Probe>()->label = "k";
    engine::Ref<SceneObject> ref(&victim);
    engine::Ref<Probe> probeRef(v);
    bool checkedDuringFrame = false;
    // Keeps the killer idle for the first frame, so that starts and first updates are over and can
    // be dropped from the journal before the kill.
    bool armed = false;
    s->onUpdate = [&](testsupport::Scripted& self) {
        // Ref turns false once its object is gone, so this also keeps the script from destroying
        // twice.
        if (armed && ref) {
            self.GetWorld().Destroy(ref.Get());
            // Marked at once, still readable until the frame ends.
            checkedDuringFrame = ref && ref->IsDestroyed();
        }
    };
    World().Frame(0.001f);
    TakeJournal();
    armed = true;
    World().Frame(0.001f);
    EXPECT_TRUE(checkedDuringFrame);
    // Both the object and its component read as gone after the frame, though only the object was
    // passed to Destroy.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);
    // Teardown: OnDisable through the subtree, then OnDestroy; no more updates once marked.
    EXPECT_EQ(TakeJournal(), (Lines{"disable v", "disable k", "destroy v", "destroy k"}));
}

TEST_F(LifecycleTest, DestroyImmediateTearsDownAtOnce) {
    SceneObject& o = World().CreateObject("O");
    o.AddComponent<Probe>()->label = "o";
    engine::Ref<SceneObject> ref(&o);
    TakeJournal();
    // No frame is run afterwards: the hooks and the clearing of the Ref happen within the call.
    World().DestroyImmediate(&o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(TakeJournal(), (Lines{"disable o", "destroy o"}));
}

TEST_F(LifecycleTest, ExecutionOrderRunsListedTypesFirstThenFileOrder) {
    LoadSceneText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "Probe", "label": "A" } ] },
        { "name": "B", "components": [ { "type": "EarlyProbe", "label": "B" } ] },
        { "name": "C", "components": [ { "type": "Probe", "label": "C" } ] }
    ] })");
    TakeJournal();
    Frame(0.01f);
    // B comes second in the file but its type is listed to run early; A and C share a type and
    // keep file order.
    EXPECT_EQ(TakeJournal(), (Lines{"update B", "update A", "update C"}));
}

TEST_F(LifecycleTest, FindAllOfTypeIsInTreeOrderAndSkipsInactiveUnlessAsked) {
    LoadSceneText(R"({ "objects": [
        { "id": "a", "name": "A", "components": [ { "type": "Probe", "label": "1" } ] },
        { "name": "Off", "active": false, "components": [ { "type": "Probe", "label": "off" } ] },
        { "name": "B", "parent": "a", "components": [ { "type": "Probe", "label": "2" } ] },
        { "name": "C", "components": [ { "type": "EarlyProbe", "label": "3" } ] }
    ] })");
    std::vector<Probe*> found;
    World().FindAllOfType<Probe>(found);
    std::vector<std::string> labels;
    for (auto* p : found) labels.push_back(p->label);
    // C counts although it holds an EarlyProbe, because a search for Probe also finds types
    // derived from it.
    EXPECT_EQ(labels, (Lines{"1", "2", "3"}));
    found.clear();
    World().FindAllOfType<Probe>(found, true);
    // The fourth is the probe on the inactive object.
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(World().FindFirstOfType<testsupport::EarlyProbe>()->label, "3");
}

TEST_F(LifecycleTest, KeptObjectsSurviveAnUnloadAndOthersAreTornDown) {
    SceneObject& kept = World().CreateObject("Kept");
    kept.AddComponent<Probe>()->label = "kept";
    World().KeepAcrossLoads(kept);
    SceneObject& gone = World().CreateObject("Gone");
    gone.AddComponent<Probe>()->label = "gone";
    TakeJournal();
    World().UnloadScene(World().ActiveScene());
    // The kept object gets no hook at all, neither disable nor a later enable.
    EXPECT_EQ(TakeJournal(), (Lines{"disable gone", "destroy gone"}));
    // It is the same object at the same address, not a copy, so pointers to it stay good across
    // the unload.
    EXPECT_EQ(World().FindObject("Kept"), &kept);
    EXPECT_EQ(World().FindObject("Gone"), nullptr);
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatorUpToTheBound) {
    World().SetMaxStepsPerFrame(8);
    struct Case { float dt; uint64_t steps; };
    // 0.03 -> 1 step (0.01 left), 0.03 -> 2 steps (0 left), 0.01 -> 0, 1.0 -> capped at 8.
    const Case cases[] = {{0.03f, 1}, {0.03f, 2}, {0.01f, 0}, {1.0f, 8}, {0.02f, 1}};
    // The last row shows that time beyond the bound is dropped. One second is 50 steps, of which 8
    // run; were the other 42 carried over, the next frame of 0.02 s would run 8 steps and not 1.
    for (const Case& c : cases) {
        // The step count runs on over the life of the world, so each row compares a difference.
        // The rows also share the accumulator and depend on their order.
        const uint64_t before = World().PhysicsStepCount();
        World().Frame(c.dt);
        EXPECT_EQ(World().PhysicsStepCount() - before, c.steps) << "frame of " << c.dt;
    }
}

TEST_F(LifecycleTest, TransformParentingKeepsWorldPoseOrLocalPose) {
    SceneObject& parent = World().CreateObject("P");
    parent.transform.SetPosition({10, 0, 0});
    parent.transform.SetEulerAngles({0, 90, 0});
    parent.transform.SetLocalScale({2, 2, 2});
    SceneObject& a = World().CreateObject("A");
    a.transform.SetPosition({1, 2, 3});
    SceneObject& b = World().CreateObject("B");
    b.transform.SetPosition({1, 2, 3});
    // With true the world position is kept and the local one recomputed; with false, as for b, the
    // local numbers stay and the world position changes.
    a.transform.SetParent(&parent.transform, true);
    b.transform.SetParent(&parent.transform, false);
    auto near = [](engine::vec3 x, engine::vec3 y) { return glm::length(x - y) < 1e-4f; };
    EXPECT_TRUE(near(a.transform.Position(), {1, 2, 3}));
    EXPECT_TRUE(near(b.transform.LocalPosition(), {1, 2, 3}));
    // Local (1,2,3) under a parent turned 90 degrees right and scaled 2: x' = 10 + 2*3, z' = -2*1.
    EXPECT_TRUE(near(b.transform.Position(), {16, 4, -2}));
    // Cached matrices follow a moved ancestor.
    const auto version = a.transform.WorldVersion();
    parent.transform.SetPosition({0, 0, 0});
    // The parent moved by -10 along x and took the child from 1 to -9; the child itself was never
    // written to.
    EXPECT_TRUE(near(a.transform.Position(), {-9, 2, 3}));
    // The version must change too, so that code holding an older one can tell that the pose is out
    // of date.
    EXPECT_NE(a.transform.WorldVersion(), version);
    // A parent cannot become its own descendant.
    parent.transform.SetParent(&a.transform);
    EXPECT_EQ(parent.Parent(), nullptr);
}
