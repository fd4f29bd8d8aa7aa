/*
 * Checks that exactly one GlobalManager lives on through scene loads, and that the OstrigUtilities
 * helpers share cached waits and remap values linearly. The fixture writes a two-scene project and
 * a template to disk, then loads the project settings. RunBeforeSceneLoad has to run before the
 * scenes, since it is what fills GlobalManager::Instance from the template. That static pointer is
 * the state the manager tests share.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/startup.h"
#include "engine/assets/project_settings.h"
#include "engine/reflect/type_registry.h"
#include "game/common/global_manager.h"
#include "game/common/ostrig_utilities.h"
#include "tests/support/probe.h"

using game::GlobalManager;
using game::OstrigUtilities;

class GlobalManagerTest : public testsupport::WorldTest {
protected:
    void SetUp() override {
        // Instance is static and outlives a test, so it is cleared here and again in TearDown; a
        // leftover pointer would satisfy the checks without a new manager.
        GlobalManager::Instance.Reset();
        WriteAsset("project.json", R"({ "scenes": ["scenes/a.json", "scenes/b.json"] })");
        WriteAsset("scenes/a.json", R"({ "objects": [ { "name": "A" } ] })");
        // A hand-placed second global manager in a level must not survive.
        WriteAsset("scenes/b.json", R"({ "objects": [ { "name": "Stray",
            "components": [ { "type": "GlobalManager" } ] } ] })");
        WriteAsset("templates/GlobalManager.json", R"({ "objects": [ { "name": "GlobalManager",
            "components": [ { "type": "GlobalManager" } ] } ] })");
        engine::ProjectSettings::Load();
    }
    void TearDown() override { GlobalManager::Instance.Reset(); }
};

TEST_F(GlobalManagerTest, OneGlobalManagerSurvivesEveryLoad) {
    engine::RunBeforeSceneLoad();
    ASSERT_TRUE(GlobalManager::Instance);
    GlobalManager* first = GlobalManager::Instance.Get();
    // The order loads the scene with the stray manager twice, once coming from scene 0 and once
    // after the cycle has begun again.
    for (int index : {0, 1, 0, 1}) {
        ASSERT_TRUE(scenes->LoadScene(index));
        Frame();
        std::vector<GlobalManager*> all;
        World().FindAllOfType(all, true);
        ASSERT_EQ(all.size(), 1u) << "after loading scene " << index;
        EXPECT_EQ(all[0], first);
        EXPECT_EQ(GlobalManager::Instance.Get(), first);
    }
}

TEST_F(GlobalManagerTest, MissingTemplateIsOneErrorLine) {
    std::filesystem::remove(assetsDir / "templates/GlobalManager.json");
    // Clearing the database as well keeps an already loaded template from standing in for the
    // deleted file.
    engine::AssetDatabase::Instance().Clear();
    engine::RunBeforeSceneLoad();
    EXPECT_FALSE(GlobalManager::Instance);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "GlobalManager template is missing"), 1);
}

TEST_F(GlobalManagerTest, CachedWaitsAreSharedPerDuration) {
    const auto& a = OstrigUtilities::GetWaitForSeconds(0.1f);
    const auto& b = OstrigUtilities::GetWaitForSeconds(0.1f);
    const auto& c = OstrigUtilities::GetWaitForSeconds(0.25f);
    // Addresses are compared, not values: equal durations must yield the same object.
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_FLOAT_EQ(c.seconds, 0.25f);
}

TEST_F(GlobalManagerTest, RemapIsLinearAndUnclamped) {
    struct Case { float v, f1, t1, f2, t2, expected; };
    // Values outside the source range extrapolate: 15 in 0..10 gives 1.5. A reversed range works
    // too: (0.5 - 1) / (0 - 1) = 0.5. The last case is 10 + 2/4 * 10 = 15.
    const Case cases[] = {{5, 0, 10, 0, 1, 0.5f}, {15, 0, 10, 0, 1, 1.5f}, {0.5f, 1, 0, 0, 1, 0.5f},
                          {-5, 0, 10, 0, 1, -0.5f}, {2, 0, 4, 10, 20, 15}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OstrigUtilities::Remap(c.v, c.f1, c.t1, c.f2, c.t2), c.expected);
    // A source range of zero width divides by zero, so the result is not finite and callers must
    // rule that range out themselves.
    EXPECT_FALSE(std::isfinite(OstrigUtilities::Remap(1, 2, 2, 0, 1)));
}

