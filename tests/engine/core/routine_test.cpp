/*
 * These tests check when coroutines started on a component run, wait, resume and end. Each routine
 * writes to the shared journal or counts ticks, and the tests advance the world by frames or
 * seconds between reads. A routine runs at once up to its first wait; after that the world resumes
 * it, until it finishes or is stopped by its handle, by deactivating its object or by destroying
 * it. The last test covers method calls delayed by name.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "tests/support/probe.h"

using engine::Routine;
using engine::RoutineHandle;
using testsupport::Journal;
using testsupport::TakeJournal;
using Lines = std::vector<std::string>;

namespace {

// Routines are written as free coroutines here; components start them.
Routine Steps(std::string name, float wait) {
    Journal().push_back(name + " begins");
    co_await engine::Wait(wait);
    Journal().push_back(name + " resumes");
    co_await engine::Wait(wait);
    Journal().push_back(name + " ends");
}

Routine Child(std::string name) {
    Journal().push_back(name + " child begins");
    co_await engine::NextFrame();
    Journal().push_back(name + " child ends");
}

Routine Parent() {
    Journal().push_back("parent begins");
    // Awaiting another routine starts it straight away and holds the parent until it has finished.
    co_await Child("a");
    Journal().push_back("parent between");
    co_await Child("b");
    Journal().push_back("parent ends");
}

Routine Forever(int& ticks) {
    for (;;) {
        // Counts before the first wait, so starting the routine already gives 1 and each resume
        // adds one. The int is held by reference and must outlive the routine.
        ++ticks;
        co_await engine::NextFrame();
    }
}

}  // namespace

class RoutineTest : public testsupport::WorldTest {
protected:
    engine::Component& Owner(const char* name = "Owner") {
        return *World().CreateObject(name).AddComponent<testsupport::Scripted>();
    }
};

TEST_F(RoutineTest, StartRunsSynchronouslyUpToTheFirstWait) {
    auto& owner = Owner();
    const RoutineHandle h = owner.StartRoutine(Steps("r", 0.1f));
    EXPECT_EQ(TakeJournal(), (Lines{"r begins"}));
    EXPECT_TRUE(owner.IsRunning(h));
    Step(0.05f);
    EXPECT_TRUE(TakeJournal().empty());
    // 0.05 + 0.06 = 0.11 s is past the first wait of 0.1 s. The second wait begins only at that
    // resume, so the routine is still running.
    Step(0.06f);
    EXPECT_EQ(TakeJournal(), (Lines{"r resumes"}));
    Step(0.1f);
    EXPECT_EQ(TakeJournal(), (Lines{"r ends"}));
    EXPECT_FALSE(owner.IsRunning(h));
}

TEST_F(RoutineTest, AWaitOfZeroOrLessResumesOnTheNextFrame) {
    for (float wait : {0.0f, -1.0f}) {
        auto& owner = Owner();
        owner.StartRoutine(Steps("r", wait));
        TakeJournal();
        // Even a wait of zero or less costs one frame; it neither continues at once nor hangs.
        Frame();
        EXPECT_EQ(TakeJournal(), (Lines{"r resumes"})) << "wait " << wait;
        Frame();
        EXPECT_EQ(TakeJournal(), (Lines{"r ends"}));
    }
}

TEST_F(RoutineTest, PhysicsStepAndUntilWaitsResumeAtTheirPoints) {
    auto& owner = Owner();
    bool flag = false;
    // The closure has to stay alive while its coroutine runs, since captures are read from the
    // closure object and are not copied into the coroutine.
    auto body = [&]() -> Routine {
        co_await engine::NextPhysicsStep();
        Journal().push_back("after step " + std::to_string(World().PhysicsStepCount()));
        co_await engine::Until([&] { return flag; });
        Journal().push_back("flag seen");
    };
    owner.StartRoutine(body());
    World().Frame(0.01f);  // no physics step yet
    EXPECT_TRUE(TakeJournal().empty());
    // The two frames add up to 0.02 s, enough for the first physics step.
    World().Frame(0.01f);
    EXPECT_EQ(TakeJournal(), (Lines{"after step 1"}));
    // The condition is false in these frames, so the routine keeps waiting and writes nothing.
    Frame();
    Frame();
    EXPECT_TRUE(TakeJournal().empty());
    flag = true;
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"flag seen"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInSequenceAndStopWithTheirParent) {
    auto& owner = Owner();
    owner.StartRoutine(Parent());
    EXPECT_EQ(TakeJournal(), (Lines{"parent begins", "a child begins"}));
    Frame();
    // All three lines come from one frame: the end of the first child, the parent going on and the
    // start of the second child cost no extra frame.
    EXPECT_EQ(TakeJournal(), (Lines{"a child ends", "parent between", "b child begins"}));
    Frame();
    EXPECT_EQ(TakeJournal(), (Lines{"b child ends", "parent ends"}));

    RoutineHandle h = owner.StartRoutine(Parent());
    TakeJournal();
    // The parent is waiting on its first child at this point; stopping it must also drop that
    // child, or "a child ends" would appear.
    owner.StopRoutine(h);
    Frame();
    Frame();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(World().RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppingAStaleHandleDoesNothing) {
    auto& owner = Owner();
    RoutineHandle finished = owner.StartRoutine(Steps("old", 0.0f));
    Frame();
    Frame();
    ASSERT_FALSE(owner.IsRunning(finished));
    int ticks = 0;
    RoutineHandle fresh = owner.StartRoutine(Forever(ticks));  // likely reuses the slot
    RoutineHandle stale = finished;
    // The handle names a finished routine, and the new one may sit in the same slot. Stopping it
    // must leave the new one running.
    owner.StopRoutine(stale);
    Frame();
    EXPECT_TRUE(owner.IsRunning(fresh));
    // One tick from the start and one from the single frame.
    EXPECT_EQ(ticks, 2);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsRoutinesButDisablingTheComponentDoesNot) {
    auto& owner = Owner();
    int ticks = 0;
    RoutineHandle h = owner.StartRoutine(Forever(ticks));
    // Disabling the component does not touch its routines, so the count still rises in the next
    // frame.
    owner.SetEnabled(false);
    Frame();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(owner.IsRunning(h));
    owner.sceneObject.SetActive(false);
    EXPECT_FALSE(owner.IsRunning(h));
    Frame();
    EXPECT_EQ(ticks, 2);
    // Starting on an inactive object warns and does nothing.
    int other = 0;
    RoutineHandle none = owner.StartRoutine(Forever(other));
    EXPECT_FALSE(none.Valid());
    // The body never began, not even up to its first wait.
    EXPECT_EQ(other, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "inactive"), 1);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndDestroyEndsIt) {
    auto& owner = Owner();
    // Captured by reference before it has a value. The body reads it only after its first wait, by
    // which time StartRoutine has returned the handle.
    RoutineHandle self;
    auto body = [&]() -> Routine {
        co_await engine::NextFrame();
        Journal().push_back("stopping");
        // The call returns and the body runs on to its next wait, from which it is never resumed.
        owner.StopRoutine(self);
        co_await engine::NextFrame();
        Journal().push_back("never");
    };
    self = owner.StartRoutine(body());
    Step(0.1f);
    EXPECT_EQ(TakeJournal(), (Lines{"stopping"}));
    int ticks = 0;
    auto& doomed = Owner("Doomed");
    doomed.StartRoutine(Forever(ticks));
    World().Destroy(&doomed.sceneObject);
    Frame();
    Frame();
    // The only tick is from the start; once the object is marked destroyed, the routine is not
    // resumed even in that same frame.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(World().RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsByNameRepeatAndCancel) {
    auto* p = World().CreateObject("P").AddComponent<testsupport::Probe>();
    p->logUpdates = false;
    p->label = "p";
    TakeJournal();
    p->Invoke("Ping", 0.1f);
    Step(0.05f);
    EXPECT_EQ(p->counter, 0);
    // 0.11 s in total, past the 0.1 s delay.
    Step(0.06f);
    EXPECT_EQ(p->counter, 1);
    p->InvokeRepeating("Ping", 0.0f, 0.25f);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    Step(0.9f);  // calls at 0, 0.25, 0.5 and 0.75 s
    EXPECT_EQ(p->counter, 1 + 4);
    p->CancelInvoke("Ping");
    // Long enough for four more calls at the old interval, so an unchanged counter shows that the
    // repeat was cancelled.
    Step(1.0f);
    EXPECT_EQ(p->counter, 5);
    p->Invoke("NoSuchMethod", 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "NoSuchMethod"), 1);
    // Destroying the target cancels its calls.
    p->Invoke("Ping", 0.1f);
    World().Destroy(&p->sceneObject);
    // The call was still pending when its target was destroyed. Running past its time must neither
    // call it nor log an error.
    Step(0.5f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
