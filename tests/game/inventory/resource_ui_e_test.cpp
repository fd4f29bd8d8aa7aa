/*
 * Takes pop-ups from a resource pool, shows them and steps the world to follow each label through
 * its rise, pop and fade until the pool has it back. The fixture writes the template first,
 * because the pool in the scene refers to it by name, and then supplies the camera rig that the
 * pop-up asks for a camera. Each test places a pop-up and calls one of its two show methods, which
 * share the motion but use different canvas groups. The checks then read the label and the pool's
 * counters, so a pop-up that is lost or changed for good shows up as a failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/camera/camera_rig.h"
#include "game/inventory/resource_ui_e.h"
#include "game/resources/resources_pool.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

// A pop-up pool whose template has both labels as world canvases, a camera behind the scene and
// a camera rig that knows it (or not).
class PopupTest : public testsupport::WorldTest {
protected:
    PopupTest() {
        // Fade-in 0.1 s, hold 0.3 s and fade-out 0.3 s add up to 0.7 s, and the rise of 0.5 s plus
        // the pop of 0.2 s add up to the same. The times stepped in the tests below are chosen
        // around these sums, so changing a duration here means working them out again.
        WriteAsset("templates/Popup.json", R"({ "objects": [ { "name": "Popup", "id": "popup", "components": [
            { "type": "ResourceUIE", "countText": "#popup/Acquired/Count:UIText", "icon": "#popup/Acquired/Icon:UIImage",
              "accuiredResourcesCanvasGroup": "#popup/Acquired:CanvasGroup", "targetPosition": "#popup/Target",
              "requiredUpgradeText": "#popup/Alert/Text:UIText", "upgradeAlertCanvasGroup": "#popup/Alert:CanvasGroup",
              "durationToTargetPosition": 0.5, "fadeInDuration": 0.1, "durationBeforeFadeOut": 0.3,
              "fadeOutDuration": 0.3, "startScale": [0.5, 0.5, 0.5], "popScale": [1.2, 1.2, 1.2],
              "popScaleDuration": 0.2 } ],
          "children": [
            { "name": "Target", "position": [0, 1.5, 0] },
            { "name": "Acquired", "components": [ { "type": "RectTransform", "sizeDelta": [2, 0.6] },
                { "type": "Canvas", "renderMode": "WorldSpace" }, { "type": "CanvasGroup" } ],
              "children": [
                { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
                { "name": "Count", "components": [ { "type": "RectTransform" },
                    { "type": "UIText", "text": "+0", "color": "#ffffffff" } ] } ] },
            { "name": "Alert", "components": [ { "type": "RectTransform", "sizeDelta": [2, 0.6] },
                { "type": "Canvas", "renderMode": "WorldSpace" }, { "type": "CanvasGroup" } ],
              "children": [ { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] } ] } ] })");
        LoadSceneText(R"({ "objects": [
          { "name": "Pools", "components": [ { "type": "ResourcesPool", "resourceUIEPool": { "pooledObject": "Popup" } } ] },
          { "name": "Camera", "position": [0, 4, -10], "components": [ { "type": "Camera" } ] } ] })");
        pools = ResourcesPool::Instance.Get();
        engine::SceneObject& rigObject = World().CreateObject("Rig");
        rigObject.SetActive(false);  // never started: only its camera is asked for
        rig = rigObject.AddComponent<CameraRig>();
        CameraRig::Instance = rig;
        rig->camera = Find("Camera")->GetComponent<engine::Camera>();
    }
    // The instance is static and outlives the fixture, so it is cleared here; otherwise the next
    // test would start with a reference to this test's rig.
    ~PopupTest() override { CameraRig::Instance.Reset(); }

    // Gives back a pop-up that is placed but not yet shown. The position is set before the show
    // call because the label's facing is checked against where it stands at that moment.
    ResourceUIE& TakePopup(vec3 at) {
        engine::SceneObject* obj = pools->resourceUIEPool.GetOne();
        obj->transform.SetPosition(at);
        return *obj->GetComponent<ResourceUIE>();
    }
    static engine::CanvasGroup& Acquired(ResourceUIE& p) { return *p.accuiredResourcesCanvasGroup; }
    static engine::CanvasGroup& Alert(ResourceUIE& p) { return *p.upgradeAlertCanvasGroup; }

    ResourcesPool* pools = nullptr;
    CameraRig* rig = nullptr;
};

TEST_F(PopupTest, AcquiredLabelRisesGrowsFadesAndGoesBackToItsPool) {
    ResourceUIE& popup = TakePopup({3, 0, 0});
    // The other label is made visible on purpose, so that the zero alpha checked below proves the
    // show call clears it.
    Alert(popup).SetAlpha(1);
    popup.ShowAcquiredResource(12, "sprites/grass.png");
    engine::Transform& label = Acquired(popup).transform;
    EXPECT_EQ(popup.countText->Text(), "+12");
    EXPECT_TRUE(popup.icon->sceneObject.ActiveSelf());
    EXPECT_EQ(popup.icon->sprite, "sprites/grass.png");
    EXPECT_EQ(Alert(popup).Alpha(), 0.0f);
    EXPECT_EQ(Acquired(popup).Alpha(), 0.0f);
    EXPECT_EQ(label.LocalScale(), vec3(0.5f));
    // This direction runs from the camera to the label. A dot product of 1 with the label's
    // forward axis means the two agree, so the label's forward points away from the viewer.
    const vec3 toLabel = glm::normalize(label.Position() - Find("Camera")->transform.Position());
    EXPECT_NEAR(glm::dot(label.Forward(), toLabel), 1.0f, 1e-4f) << "faces away from the camera";

    Step(0.1f);
    EXPECT_FLOAT_EQ(Acquired(popup).Alpha(), 1.0f);
    EXPECT_GT(label.LocalPosition().y, 0.0f);
    EXPECT_LT(label.LocalPosition().y, 1.5f);
    // Now at 0.35 s: the fade-in ended at 0.1 s and the hold lasts until 0.4 s, so alpha is still
    // full.
    Step(0.25f);
    EXPECT_FLOAT_EQ(Acquired(popup).Alpha(), 1.0f) << "held before the fade-out";
    // Now at 0.55 s: the rise ended at 0.5 s, the pop has begun and the fade-out has been running
    // since 0.4 s.
    Step(0.2f);
    EXPECT_EQ(label.LocalPosition(), vec3(0, 1.5f, 0));
    EXPECT_GT(label.LocalScale().x, 1.0f) << "popping past full size";
    EXPECT_LT(Acquired(popup).Alpha(), 1.0f);
    EXPECT_TRUE(popup.sceneObject.ActiveSelf());
    // Now at 0.75 s, past the 0.7 s total, so the pop-up must be inactive and back under the
    // pool's holder.
    Step(0.2f);
    EXPECT_FALSE(popup.sceneObject.ActiveSelf());
    EXPECT_EQ(pools->resourceUIEPool.WaitingCount(), 1u);
    EXPECT_EQ(popup.sceneObject.Parent(), pools->resourceUIEPool.Holder());

    // Reused: the label already sits at the target, so it shows without a rise.
    ResourceUIE& again = TakePopup({-2, 0, 5});
    EXPECT_EQ(&again, &popup);
    again.ShowAcquiredResource(1, "sprites/grass.png");
    // A fresh rise would still be on its way at 0.2 s of 0.5 s, so finding the label at the target
    // here shows that the rise was skipped.
    Step(0.2f);
    EXPECT_EQ(label.LocalPosition(), vec3(0, 1.5f, 0));
    EXPECT_EQ(pools->resourceUIEPool.CreatedCount(), 1u);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(PopupTest, LabelsReadTheirTexts) {
    ResourceUIE& noIcon = TakePopup({0, 0, 0});
    noIcon.ShowAcquiredResource(3, "");
    // Only the icon's object is switched off; the amount is still written.
    EXPECT_FALSE(noIcon.icon->sceneObject.ActiveSelf());
    EXPECT_EQ(noIcon.countText->Text(), "+3");

    // The first pop-up is still out, so the pool has to supply a second one. That is why two are
    // waiting at the end.
    ResourceUIE& alert = TakePopup({1, 0, 0});
    Acquired(alert).SetAlpha(1);
    alert.ShowUpgradeAlert(3);
    EXPECT_EQ(alert.requiredUpgradeText->Text(), "LEVEL 3");
    EXPECT_EQ(Acquired(alert).Alpha(), 0.0f);
    EXPECT_EQ(Alert(alert).transform.LocalScale(), vec3(0.5f));
    // One second covers the 0.7 s run of both pop-ups, which were shown at the same moment.
    Step(1.0f);
    EXPECT_FALSE(alert.sceneObject.ActiveSelf());
    EXPECT_EQ(Alert(alert).transform.LocalPosition(), vec3(0, 1.5f, 0));
    EXPECT_EQ(pools->resourceUIEPool.WaitingCount(), 2u);
}

TEST_F(PopupTest, ColourSetForOneShowIsGoneOnceThePopupIsBackInThePool) {
    ResourceUIE& popup = TakePopup({0, 0, 0});
    // The colour is set before the show call and has to survive it. The white expected at the end
    // is the template's own #ffffffff, restored without the caller asking.
    popup.SetTextColor({1, 0, 0, 1});
    popup.ShowAcquiredResource(5, "");
    EXPECT_EQ(popup.countText->GetColor(), (engine::Color{1, 0, 0, 1}));
    Step(1.0f);
    EXPECT_EQ(popup.countText->GetColor(), (engine::Color{1, 1, 1, 1}));
}

TEST_F(PopupTest, WithoutACameraThePopupIsReportedAndReturnedUnshown) {
    // Only the rig's camera reference is cleared; the rig and the camera object stay, so the test
    // can put the reference back further down.
    rig->camera.Reset();
    ResourceUIE& popup = TakePopup({0, 0, 0});
    popup.ShowAcquiredResource(2, "sprites/grass.png");
    EXPECT_EQ(log.Count(engine::LogLevel::Error,
                        "CamTransform in Camera rig is not setted, please set it in the inspector!"), 1);
    // The checks follow the show call without a frame between them, so the return to the pool has
    // to happen inside that call.
    EXPECT_FALSE(popup.IsShowing());
    EXPECT_FALSE(popup.sceneObject.ActiveSelf()) << "back in the pool, not lost";
    EXPECT_EQ(pools->resourceUIEPool.WaitingCount(), 1u);

    // Once the rig has its camera, the next show works.
    rig->camera = Find("Camera")->GetComponent<engine::Camera>();
    ResourceUIE& next = TakePopup({0, 0, 0});
    next.ShowUpgradeAlert(2);
    EXPECT_TRUE(next.IsShowing());
}

}  // namespace
}  // namespace game
