/*
 * Checks the components that make a look follow a resource object's stock: by swapping stage
 * models, by shrinking its parts together, or by shrinking them one after another. The fixture
 * loads a scene with the resource object and the look, then raises the object's harvest and
 * restock events by hand. Frames are run so that the animations advance, and active flags and
 * local scales are read back. Load has to come before Harvest and Restock, which go through the
 * pointer it sets, and a frame passes before the first event so that the look has started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "game/resources/resource_object.h"
#include "game/resources/resource_visuals.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::vec3;

// One resource object with a stock of 10 and a look that follows it. The object's events are
// raised by hand, as its harvest and restock would raise them.
class ResourceVisualsTest : public testsupport::WorldTest {
protected:
    // The scene names this asset by path, so it has to be written before a scene is loaded.
    ResourceVisualsTest() {
        WriteAsset("data/grass.json", R"({ "type": "Resource", "id": "Grass", "resourceIcon": "sprites/grass.png" })");
    }

    // `handler` is the look's component JSON without its resource; `parts` the children's names.
    engine::SceneObject* Load(const std::string& handler, const std::vector<std::string>& parts,
                              bool onlyFirstActive = false, float lookScale = 1) {
        // Builds the child list by hand: {"A", "B"} gives two objects named A and B, separated by
        // a comma, each with an active flag.
        std::string children;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i) children += ", ";
            // With onlyFirstActive, child 0 alone starts active, as a stage look shows its full
            // model at first. Without it every child is active.
            children += R"({ "name": ")" + parts[i] + R"(", "active": )" +
                        (onlyFirstActive && i > 0 ? "false" : "true") + " }";
        }
        // The ids "res" and "look" are what the handler's JSON and PartRefs refer to, so renaming
        // one here breaks those references.
        LoadSceneText(R"({ "objects": [
          { "id": "res", "name": "Patch", "components": [ { "type": "ResourceObject",
              "resourceElement": { "resource": "@data/grass.json", "amount": 10 } } ] },
          { "id": "look", "name": "Look", "scale": )" + std::to_string(lookScale) + R"(, "components": [ )" + handler + R"( ], "children": [ )" + children + " ] } ] }");
        // Set again on each load, because a test may load several scenes and the earlier scene's
        // component must not be used afterwards.
        resource = Find("Patch")->GetComponent<ResourceObject>();
        return Find("Look");
    }
    // Turns names into references to the look's children: {"Full", "Cut"} becomes ["#look/Full",
    // "#look/Cut"]. The names must match those given to Load.
    static std::string PartRefs(const std::vector<std::string>& parts) {
        std::string out = "[";
        for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", \"#look/" : "\"#look/") + parts[i] + "\"";
        return out + "]";
    }
    // Raises only the event, with 10 as the full stock to match the amount in the scene text, so
    // remaining should stay within 0 to 10.
    void Harvest(int remaining) { resource->OnResourceHarvest.Invoke(remaining, 10); }
    void Restock() { resource->OnResourceRestocked.Invoke(resource); }

    ResourceObject* resource = nullptr;
};

TEST(ResourceVisualsStage, StageFollowsTheShareTaken) {
    struct Case { int parts, total, remaining, stage; };
    // The stages fit the share taken times (parts - 2), rounded, with the last part kept for an
    // empty stock. With 4 parts, 5 of 10 left gives 0.5 * 2 = 1, and 1 left gives 1.8, so 2. Only
    // 0 left gives 3.
    const Case cases[] = {
        {4, 10, 10, 0}, {4, 10, 5, 1}, {4, 10, 1, 2}, {4, 10, 0, 3},
        {3, 4, 3, 0},                   // 0.25 rounds down: the first portion changes nothing
        {4, 4, 3, 0}, {4, 4, 1, 2},     // 0.5 and 1.5: halves go to the even stage
        {2, 10, 4, 0}, {2, 10, 0, 1},   // only full and empty looks
    };
    for (const Case& c : cases) {
        // Names the failing row, since all rows share one expectation.
        SCOPED_TRACE(testing::Message() << c.parts << " parts, " << c.remaining << " of " << c.total);
        EXPECT_EQ(ResourceVisualsHandler::ChooseStage(c.remaining, c.total, c.parts), c.stage);
    }
}

TEST_F(ResourceVisualsTest, StageModelsSwapPulseAndGrowBackOnRestock) {
    const std::vector<std::string> parts{"Full", "Cut", "Stubble", "Bare"};
    // The look starts at scale 2 and its target is 3, so a pulse that ignored the look's own scale
    // would show up in the values below.
    engine::SceneObject* look = Load(R"({ "type": "ResourceVisualsHandler", "resource": "#res:ResourceObject",
        "harvestAnimationDuration": 0.2, "restockAnimationDuration": 0.4,
        "restockMotion": { "motionKind": "EaseIn", "easingEquationsParameters": { "EaseIn": { "EasingPower": 2 } } },
        "targetScale": [3, 3, 3], "resourceParts": )" + PartRefs(parts) + " }", parts, true, 2);
    auto* handler = look->GetComponent<ResourceVisualsHandler>();
    ASSERT_NE(handler, nullptr);
    Frame();
    EXPECT_EQ(handler->GetTotalAmount(), 10);
    // Writes one digit per part in list order, so "0100" means that the second part alone is
    // switched on.
    auto activeParts = [&] {
        std::string out;
        for (const auto& p : handler->resourceParts) out += p->ActiveSelf() ? "1" : "0";
        return out;
    };
    EXPECT_EQ(activeParts(), "1000");

    struct Portion { int remaining; const char* active; };
    // Three parts change before the stock is gone and the fourth at zero: 5 left is stage 1, 1
    // left is stage 2, 0 left is stage 3.
    for (const Portion& s : {Portion{5, "0100"}, Portion{1, "0010"}, Portion{0, "0001"}}) {
        SCOPED_TRACE(s.remaining);
        Harvest(s.remaining);
        // Read before any frame runs: the models swap inside the event, and only the pulse takes
        // time.
        EXPECT_EQ(activeParts(), s.active);
        // The position of the single '1' is the expected index, so the text and the handler's own
        // index are checked against each other.
        EXPECT_EQ(handler->GetCurActivePartIndex(), static_cast<int>(std::string(s.active).find('1')));
        // The scale rises and falls again inside the loop, so the highest value has to be kept.
        // The frames must also outlast the 0.2 second pulse, as the scale is expected back at
        // exactly 2 afterwards.
        float peak = 0;
        for (int i = 0; i < 15; ++i) {
            Frame();
            peak = std::max(peak, look->transform.LocalScale().x);
        }
        EXPECT_NEAR(peak, 3.0f, 0.05f) << "pulses towards the peak";
        EXPECT_EQ(look->transform.LocalScale(), vec3(2)) << "and settles on the scale it started with";
    }

    Restock();
    EXPECT_EQ(activeParts(), "1000");
    EXPECT_EQ(handler->GetCurAmount(), 10);
    // Four frames of 0.05 make 0.2 seconds, half of the 0.4 second restock.
    for (int i = 0; i < 4; ++i) Frame(0.05f);
    // Eased in with power 2, halfway through the growth is a quarter of the way.
    EXPECT_NEAR(look->transform.LocalScale().x, 0.25f * 2, 0.05f);
    // 0.2 + 0.3 seconds passes the 0.4 second end, where the scale must be exactly the look's own
    // and not merely near it.
    Step(0.3f);
    EXPECT_EQ(look->transform.LocalScale(), vec3(2));

    // A switched-off look stops following the object.
    handler->SetEnabled(false);
    // While the handler is disabled the event must leave the full model showing. The same event
    // after enabling moves to the last one, which shows that the handler listens again.
    Harvest(0);
    EXPECT_EQ(activeParts(), "1000");
    handler->SetEnabled(true);
    Harvest(0);
    EXPECT_EQ(activeParts(), "0001");
}

// Refills its resource object at its own start, as a bonus area's manager does when its level
// loads on a bonus day.
class RefillAtStart : public engine::Component {
public:
    // Makes the field known under the name "target", which lets the scene text below set it.
    static void Describe(engine::TypeBuilder<RefillAtStart>& type) { type.Field("target", &RefillAtStart::target); }
    engine::Ref<ResourceObject> target;

protected:
    void OnStart() override {
        // A target that is unset or gone is skipped.
        if (ResourceObject* r = target.Get()) r->RefillResource();
    }
};

// Heard before the look has started, a restock must leave the full stock's model showing.
TEST_F(ResourceVisualsTest, RestockBeforeTheLookStartsLeavesTheFullModelShowing) {
    // The scene text names this type, so it must be registered before the text is loaded.
    engine::TypeRegistry::Instance().Register<RefillAtStart>("RefillAtStart");
    const std::vector<std::string> parts{"Full", "Cut", "Stubble", "Bare"};
    // Load has no place for a third object, so the scene is written out. Bonus Day is listed ahead
    // of the look because the case needs its refill to be heard first.
    LoadSceneText(R"({ "objects": [
      { "id": "res", "name": "Patch", "components": [ { "type": "ResourceObject",
          "resourceElement": { "resource": "@data/grass.json", "amount": 10 } } ] },
      { "name": "Bonus Day", "components": [ { "type": "RefillAtStart", "target": "#res:ResourceObject" } ] },
      { "id": "look", "name": "Look", "components": [ { "type": "ResourceVisualsHandler", "resource": "#res:ResourceObject",
          "restockAnimationDuration": 0.2, "resourceParts": )" + PartRefs(parts) + R"( } ],
        "children": [ { "name": "Full" }, { "name": "Cut", "active": false }, { "name": "Stubble", "active": false },
                      { "name": "Bare", "active": false } ] } ] })");
    resource = Find("Patch")->GetComponent<ResourceObject>();
    auto* handler = Find("Look")->GetComponent<ResourceVisualsHandler>();
    ASSERT_NE(handler, nullptr);
    // Long enough for the start of both objects and the whole 0.2 second restock growth.
    Step(0.5f);
    std::string active;
    for (const auto& p : handler->resourceParts) active += p->ActiveSelf() ? "1" : "0";
    EXPECT_EQ(active, "1000");
    EXPECT_EQ(handler->GetCurAmount(), 10);
    // The growth begins from nothing, so a handler that took its resting scale in the middle of it
    // would settle below 1, either here or after the harvest pulse further down.
    EXPECT_EQ(Find("Look")->transform.LocalScale(), vec3(1)) << "grown back to its own size";
    Harvest(5);
    EXPECT_EQ(handler->GetCurActivePartIndex(), 1) << "and it goes on following the stock";
    Step(0.5f);
    EXPECT_EQ(Find("Look")->transform.LocalScale(), vec3(1)) << "a harvest's pulse ends at its own size";
}

TEST_F(ResourceVisualsTest, PartsShrinkTogetherInProportionAndRestartFromTheLastCompletedScale) {
    const std::vector<std::string> parts{"A", "B", "C"};
    // No per-stage models here: all three parts stay active and share one scale, which has a floor
    // of 0.3 while any stock is left.
    engine::SceneObject* look = Load(R"({ "type": "ResourceVisualsHandlerCustom", "resource": "#res:ResourceObject",
        "partsScaleDuration": 0.2, "minPartsScale": 0.3, "usePerPartAnimations": true,
        "resourceParts": )" + PartRefs(parts) + " }", parts);
    auto* handler = look->GetComponent<ResourceVisualsHandlerCustom>();
    ASSERT_NE(handler, nullptr);
    Frame();
    auto scaleOf = [&](size_t i) { return handler->resourceParts[i]->transform.LocalScale(); };

    struct Case { int remaining; float scale; };
    // 8 of 10 gives 0.8. 1 of 10 would give 0.1 and is raised to the floor of 0.3. An empty stock
    // skips the floor and gives 0, and a full one brings the parts back to 1.
    for (const Case& c : {Case{8, 0.8f}, Case{1, 0.3f}, Case{0, 0.0f}, Case{10, 1.0f}}) {
        SCOPED_TRACE(c.remaining);
        Harvest(c.remaining);
        // Outlasts the 0.2 second rescale, so the exact end values can be compared.
        Step(0.3f);
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(scaleOf(i), vec3(c.scale));
        EXPECT_EQ(handler->GetCurPartsScale(), vec3(c.scale));
    }

    // Cut short at about 0.9, the next rescale starts again from the last completed scale, 1.
    Harvest(8);
    // Half of the 0.2 second rescale from 1 to 0.8, hence about 0.9.
    Step(0.1f);
    const float shownAtCut = scaleOf(0).x;
    EXPECT_NEAR(shownAtCut, 0.9f, 0.02f);
    Harvest(6);
    Frame();
    // Going on from 0.9 towards 0.6 could only shrink the part, so a larger scale after one frame
    // proves the restart from 1.
    EXPECT_GT(scaleOf(0).x, shownAtCut);
    Step(0.3f);
    EXPECT_EQ(scaleOf(2), vec3(0.6f));

    // 3 of 10 lands exactly on the floor and 5 of 10 lies above it, so neither share is altered.
    EXPECT_FLOAT_EQ(ResourceVisualsHandlerCustom::PartsScaleFor(3, 10, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(ResourceVisualsHandlerCustom::PartsScaleFor(5, 10, 0.3f), 0.5f);
}

TEST_F(ResourceVisualsTest, CustomRestockGrowsEveryPartFromNothing) {
    const std::vector<std::string> parts{"A", "B"};
    // The per-part option is left out, so a harvest pulses the look itself towards 1.3 and does
    // not touch its parts. The restock still works on the parts.
    engine::SceneObject* look = Load(R"({ "type": "ResourceVisualsHandlerCustom", "resource": "#res:ResourceObject",
        "restockAnimationDuration": 0.4, "restockMotion": "Linear", "useHarvestAnimation": true,
        "harvestAnimationDuration": 0.2, "targetHarvestScale": [1.3, 1.3, 1.3],
        "resourceParts": )" + PartRefs(parts) + " }", parts);
    auto* handler = look->GetComponent<ResourceVisualsHandlerCustom>();
    Frame();
    Harvest(4);
    Frame();
    EXPECT_GT(look->transform.LocalScale().x, 1.0f) << "the whole object pulses";
    EXPECT_EQ(handler->resourceParts[0]->transform.LocalScale(), vec3(1)) << "parts keep still without per-part animations";
    Step(0.3f);
    EXPECT_EQ(look->transform.LocalScale(), vec3(1));

    Restock();
    // 0.2 of 0.4 seconds with linear motion puts each part halfway from 0 to 1.
    for (int i = 0; i < 4; ++i) Frame(0.05f);
    EXPECT_NEAR(handler->resourceParts[1]->transform.LocalScale().x, 0.5f, 0.05f);
    Step(0.3f);
    EXPECT_EQ(handler->resourceParts[0]->transform.LocalScale(), vec3(1));
    EXPECT_EQ(handler->GetCurPartsScale(), vec3(1));
}

TEST_F(ResourceVisualsTest, MultiScalePartsShrinkOneAfterAnotherWithinTheirBands) {
    struct Portion { int remaining; float part0, part1; };
    struct Case { bool toZero; std::vector<Portion> portions; };
    // Each of the two parts answers for half of the stock, the last part first. With 7 left, Top
    // holds 2 of its 5 and shows 0.2 + 0.8 * 2 / 5 = 0.52. With 2 left, Base does the same. At
    // zero only Base drops to 0, and only with the option on, while Top stays at 0.2.
    const Case cases[] = {
        {true, {{7, 1.0f, 0.52f}, {5, 1.0f, 0.2f}, {2, 0.52f, 0.2f}, {0, 0.0f, 0.2f}}},
        {false, {{5, 1.0f, 0.2f}, {0, 0.2f, 0.2f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toZero ? "scale to zero on depletion" : "rest at the smallest scale");
        const std::vector<std::string> parts{"Base", "Top"};
        // These parts are objects with their own minScale, so the plain references from PartRefs
        // do not fit and the list is written here. Base comes first to match part0.
        engine::SceneObject* look = Load(std::string(R"({ "type": "ResourceVisualsHandlerMultiScale",
            "resource": "#res:ResourceObject", "partsScaleDuration": 0.1, "usePerPartAnimations": true,
            "restockAnimationDuration": 0.2, "restockMotion": "Linear", "scaleToZeroOnDeplet": )") +
            (c.toZero ? "true" : "false") + R"(, "resourceParts": [
              { "resourcePartGO": "#look/Base", "minScale": 0.2 }, { "resourcePartGO": "#look/Top", "minScale": 0.2 } ] })",
            parts);
        auto* handler = look->GetComponent<ResourceVisualsHandlerMultiScale>();
        ASSERT_NE(handler, nullptr);
        Frame();
        for (const Portion& s : c.portions) {
            SCOPED_TRACE(s.remaining);
            Harvest(s.remaining);
            // Twice the 0.1 second rescale, so each portion starts from a finished one.
            Step(0.2f);
            EXPECT_NEAR(handler->resourceParts[0].resourcePartGO->transform.LocalScale().x, s.part0, 1e-5f);
            EXPECT_NEAR(handler->resourceParts[1].resourcePartGO->transform.LocalScale().x, s.part1, 1e-5f);
        }
        Restock();
        Step(0.3f);
        for (const ResourcePart& part : handler->resourceParts)
            EXPECT_EQ(part.resourcePartGO->transform.LocalScale(), vec3(1)) << "restocked parts are whole again";
    }
}

}  // namespace
}  // namespace game
