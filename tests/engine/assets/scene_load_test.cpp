#include <gtest/gtest.h>

#include "engine/assets/project_settings.h"
#include "tests/support/probe.h"

using testsupport::Journal;
using testsupport::TakeJournal;
using Lines = std::vector<std::string>;

class SceneLoadTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        WriteAsset("project.json", R"({ "scenes": ["scenes/zero.json", "scenes/one.json"] })");
        WriteAsset("scenes/zero.json", R"({ "objects": [ { "name": "Zero",
            "components": [ { "type": "Probe", "label": "zero", "logUpdates": false } ] } ] })");
        WriteAsset("scenes/one.json", R"({ "objects": [ { "name": "One",
            "components": [ { "type": "Probe", "label": "one", "logUpdates": false } ] } ] })");
        engine::ProjectSettings::Load();
    }
};

TEST_F(SceneLoadTest, AsyncLoadRisesTo09AndCompletesAfterTheNewScenesStartPass) {
    ASSERT_TRUE(scenes->LoadScene(0));
    auto& kept = World().CreateObject("Kept");
    kept.AddComponent<testsupport::Probe>()->label = "kept";
    kept.GetComponent<testsupport::Probe>()->logUpdates = false;
    World().KeepAcrossLoads(kept);
    Frame();
    TakeJournal();
    auto op = scenes->LoadSceneAsync(1);
    ASSERT_NE(op, nullptr);
    float last = 0;
    int frames = 0;
    while (!op->IsDone() && frames < 20) {
        EXPECT_LE(op->progress, 0.9f);
        EXPECT_GE(op->progress, last);
        last = op->progress;
        // Nothing of the old scene is torn down while loading.
        EXPECT_TRUE(TakeJournal().empty());
        Frame();
        ++frames;
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(last, 0.9f);
    EXPECT_EQ(op->progress, 1.0f);
    EXPECT_EQ(TakeJournal(), (Lines{"disable zero", "destroy zero", "create one", "enable one", "start one"}));
    EXPECT_EQ(scenes->ActiveBuildIndex(), 1);
    EXPECT_NE(World().FindObject("Kept"), nullptr);
    EXPECT_EQ(World().FindObject("Zero"), nullptr);
}

TEST_F(SceneLoadTest, UnknownBuildIndexIsAnErrorAndChangesNothing) {
    ASSERT_TRUE(scenes->LoadScene(0));
    EXPECT_EQ(scenes->LoadSceneAsync(7), nullptr);
    EXPECT_EQ(scenes->LoadSceneAsync(-1), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "build index"), 2);
    Step(0.1f);
    EXPECT_NE(World().FindObject("Zero"), nullptr);
}
