/*
 * Checks a row that shows a required amount and pulses its text when the amount changes. The
 * fixture builds the row switched off inside a shop, with the text authored at twice normal size,
 * so code that assumed a resting scale of 1 would fail. The tests then initialise the row, update
 * it and watch the text's scale frame by frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/inventory/resource_element_ui.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

class RequirementRowTest : public testsupport::WorldTest {
protected:
    RequirementRowTest() {
        auto roots = LoadSceneText(R"({ "objects": [ { "name": "Shop", "children": [
          { "id": "row", "name": "Row", "active": false, "components": [ { "type": "RectTransform" },
              { "type": "ResourceElementUI", "icon": "#row/Icon:UIImage", "requiredAmountText": "#row/Text:UIText" } ],
            "children": [
              { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
              { "name": "Text", "scale": [2, 2, 1], "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] } ] } ] })");
        shop = roots[0];
        row = shop->FindChild("Row")->GetComponent<ResourceElementUI>();
        text = row->requiredAmountText.Get();
    }

    // The largest x scale of the text over `frames` frames.
    float PeakOver(int frames) {
        float peak = 0;
        // The scale is sampled after each frame, so the call also plays the pulse onward; 12
        // frames are enough for it to end, as the exact checks that follow need.
        for (int i = 0; i < frames; ++i) {
            Frame();
            peak = std::max(peak, text->transform.LocalScale().x);
        }
        return peak;
    }

    engine::SceneObject* shop = nullptr;
    ResourceElementUI* row = nullptr;
    engine::UIText* text = nullptr;
};

TEST_F(RequirementRowTest, InitializeShowsTheRowAndUpdatesPulseFromTheRestingSize) {
    row->Initialize("sprites/stone.png", "0/30");
    EXPECT_TRUE(row->sceneObject.ActiveSelf());
    EXPECT_EQ(row->icon->sprite, "sprites/stone.png");
    EXPECT_EQ(text->Text(), "0/30");

    row->UpdateAmount("1/30");
    EXPECT_EQ(text->Text(), "1/30");
    // The pulse adds 0.05 to the resting 2. Scaling by 1.05 would peak at 2.10, outside the
    // tolerance.
    EXPECT_NEAR(PeakOver(12), 2.05f, 0.01f);
    EXPECT_EQ(text->transform.LocalScale(), vec3(2, 2, 1));

    // Set up again in the middle of a pulse: the resting size stays the authored one.
    row->UpdateAmount("2/30");
    Frame();
    // At this point the text may be larger than at rest. Taking that size as the resting one would
    // raise the next peak and leave the text too big.
    row->Initialize("sprites/stone.png", "2/30");
    row->UpdateAmount("3/30");
    EXPECT_NEAR(PeakOver(12), 2.05f, 0.01f);
    EXPECT_EQ(text->transform.LocalScale(), vec3(2, 2, 1));

    row->SetTextColor({1, 0, 0, 1});
    EXPECT_EQ(text->GetColor(), (engine::Color{1, 0, 0, 1}));
}

TEST_F(RequirementRowTest, RowThatCannotBeSeenOnlyTakesTheText) {
    row->Initialize("sprites/stone.png", "0/5");
    // Only the parent is switched off, so the row's own flag still says active; the row has to
    // consider its parents to know it cannot be seen.
    shop->SetActive(false);
    row->UpdateAmount("4/5");
    EXPECT_EQ(text->Text(), "4/5");
    EXPECT_FALSE(row->IsPulsing());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

}  // namespace
}  // namespace game
