/*
 * Checks a fader that drives the `_ALPHA` value of two mesh materials from one scene object. The
 * fixture loads the scene, counts the show and hide events and reads the alpha back from the
 * materials. The test takes one fader through a whole cycle, hidden to visible to hidden, and each
 * expectation relies on the state the earlier steps left, so their order matters.
 */
#include "game/scenarios/tutorial_material_fader.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

// Two renderers faded together over 1 s between 0 and 0.8.
class TutorialMaterialFaderTest : public testsupport::WorldTest {
protected:
    TutorialMaterialFader& Load(bool visible) {
        LoadSceneText(std::string(R"({ "objects": [
          { "id": "a", "name": "A", "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
          { "id": "b", "name": "B", "components": [ { "type": "MeshRenderer", "mesh": "box" } ] },
          { "name": "Fader", "components": [ { "type": "TutorialMaterialFader", "materialLerpDuration": 1,
              "meshRenderers": ["#a:MeshRenderer", "#b:MeshRenderer"], "visibleOnStart": )") +
                      (visible ? "true" : "false") + " } ] } ] }");
        auto& fader = *Find("Fader")->GetComponent<TutorialMaterialFader>();
        fader.OnShow.AddListener([this] { ++shown; });
        fader.OnHide.AddListener([this] { ++hidden; });
        return fader;
    }
    float Alpha(const char* name) {
        // Faded values run from 0 to 0.8, so a result of -1 cannot be mistaken for one.
        return Find(name)->GetComponent<engine::MeshRenderer>()->GetMaterial().GetFloat("_ALPHA",
                                                                                        -1);
    }
    int shown = 0, hidden = 0;
};

TEST_F(TutorialMaterialFaderTest, FadeInIgnoresHideAndRestartsOnShow) {
    TutorialMaterialFader& fader = Load(false);
    EXPECT_EQ(Alpha("A"), 0.0f);
    fader.Show();
    Step(0.5f);
    EXPECT_NEAR(Alpha("A"), 0.4f, 0.03f);
    EXPECT_EQ(Alpha("A"), Alpha("B"));
    // Still hidden until the fade ends: Hide does nothing, Show starts again from the hidden value.
    fader.Hide();
    Step(0.1f);
    EXPECT_GT(Alpha("A"), 0.4f);
    fader.Show();
    EXPECT_EQ(Alpha("A"), 0.0f);
    // Counted from the restart, 1.1 s outlasts the 1 s fade. `shown` ends at 1 although Show ran
    // twice, because the interrupted fade raises no event.
    Step(1.1f);
    EXPECT_FLOAT_EQ(Alpha("B"), 0.8f);
    EXPECT_TRUE(fader.isVisible);
    EXPECT_EQ(shown, 1);
    // Visible now: a second Show does nothing, Hide fades out to the hidden value.
    fader.Show();
    fader.Hide();
    Step(0.5f);
    fader.Show();
    // The Show made 0.5 s into the fade-out is ignored: 0.5 + 0.6 = 1.1 s completes it, with no
    // further show event.
    Step(0.6f);
    EXPECT_FLOAT_EQ(Alpha("A"), 0.0f);
    EXPECT_FALSE(fader.isVisible);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace game
