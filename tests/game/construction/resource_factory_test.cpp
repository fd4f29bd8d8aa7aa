/*
 * Runs factories that trade batches of grass for stone and checks their price panel, payments,
 * production, tutorial and template. FactoryJson builds a complete factory as scene text,
 * ResourceFactoryTest loads it behind an inventory and pools, and the tests then set the bag,
 * raise the panel trigger's events and call the payment methods directly. A payment only raises a
 * counter; the passing of time turns that counter into units, as rocks in the world or as stone in
 * the bag. That is why payment results are read at once and production results after a Step or
 * Frame.
 */
#include "game/construction/resource_factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/common/save_keys.h"
#include "game/inventory/resource_element_ui.h"
#include "game/player/input_manager.h"
#include "game/resources/spawnable_resource.h"
#include "tests/game/resources/resource_fixture.h"

namespace game {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Store;
using engine::vec3;

// Both colours have to match enoughResourcesColor and notEnoughResourcesColor in FactoryJson,
// since PriceColor is compared with them exactly.
const Color kEnough{0, 1, 0, 1};
const Color kShort{1, 0, 0, 1};

// Works on its own copy of the text. The search goes on behind the inserted text, so a replacement
// that contains the mark is not expanded again: "a" to "aa" in "ba" gives "baa" and stops. The
// mark must not be empty, because an empty string is found at every position and the loop would
// not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Builds one price row whose references point at its own children. With path "F/Canvas/Price" and
// name "Cost" the icon reference becomes "#F/Canvas/Price/Cost/Icon:UIImage", so the path must be
// the row's real place below the factory or the references do not resolve.
std::string Row(const std::string& path, const std::string& name) {
    return Replace(Replace(R"({ "name": "$N", "components": [ { "type": "RectTransform" },
        { "type": "ResourceElementUI", "icon": "#$P/$N/Icon:UIImage", "requiredAmountText": "#$P/$N/Text:UIText" } ],
        "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
                      { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] } ] })",
                           "$N", name),
                   "$P", path);
}

// A factory turning batches of grass into stone rocks (`id` names it; `extra` adds fields).
std::string FactoryJson(const std::string& id, int batch, const std::string& extra = "",
                        const char* spawnDuration = "1") {
    // References start from the factory's id, so two factories in one scene, such as F and G, each
    // reach their own canvas.
    const std::string c = id + "/Canvas";
    std::string json = R"({ "id": "$F", "name": "$F", "components": [ { "type": "ResourceFactory",
        "requiredResource": { "resource": "@data/grass.json", "amount": $B },
        "resourceToSpawn": "@data/stone_rock.json", "spawnAmount": 2, "spawnDuration": $D,
        "resourceSpawnPosition": "#$F/Out", "panelTrigger": "#$F/Panel:CustomTrigger",
        "requiredResourceUI": "#$C/Price/Cost:ResourceElementUI",
        "providedResourceUI": "#$C/Price/Gain:ResourceElementUI",
        "multiResourcePanel": "#$C/Price/Multi",
        "multiResourcesCostUI": "#$C/Price/Multi/Cost:ResourceElementUI",
        "multiResourcesGainedUI": "#$C/Price/Multi/Gain:ResourceElementUI",
        "spawningProgressUIE": "#$C/Progress:UIElement",
        "curSpawnAmountText": "#$C/Progress/Count:UIText",
        "progressBarIMG": "#$C/Progress/Bar:UIImage",
        "progressSpawnedItemIMG": "#$C/Progress/Item:UIImage",
        "providedResourceIcon": "#$C/Output/Icon:UIImage",
        "requiredResourcesPanelUIE": "#$C/Price:UIElement",
        "providedResourceUIE": "#$C/Output:UIElement",
        "enoughResourcesColor": [0, 1, 0, 1], "notEnoughResourcesColor": [1, 0, 0, 1],
        "tutorialUIE": "#$C/Tutorial:UIElement" $X } ],
      "children": [
        { "name": "Out", "position": [3, 0, 0] },
        { "name": "Panel", "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "CustomTrigger" } ] },
        { "name": "Canvas", "components": [ { "type": "RectTransform" } ], "children": [
          { "name": "Price", "active": false, "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ],
            "children": [ )" + Row(c + "/Price", "Cost") + ", " + Row(c + "/Price", "Gain") + R"(,
              { "name": "Multi", "active": false, "components": [ { "type": "RectTransform" } ],
                "children": [ )" + Row(c + "/Price/Multi", "Cost") + ", " + Row(c + "/Price/Multi", "Gain") + R"( ] } ] },
          { "name": "Progress", "active": false, "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ],
            "children": [ { "name": "Count", "components": [ { "type": "RectTransform" }, { "type": "UIText" } ] },
                          { "name": "Item", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
                          { "name": "Bar", "components": [ { "type": "RectTransform" },
                              { "type": "UIImage", "imageType": "Filled", "fillAmount": 0 } ] } ] },
          { "name": "Output", "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ],
            "children": [ { "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] } ] },
          { "name": "Tutorial", "active": false, "components": [ { "type": "RectTransform" }, { "type": "UIElement" } ] } ] } ] })";
    // The extra fields go in directly behind the last field of the component, so a non-empty text
    // has to begin with a comma. They are inserted after the id and batch marks were replaced, so
    // those marks would stay unexpanded inside them.
    return Replace(Replace(Replace(Replace(Replace(json, "$C", c), "$F", id), "$B", std::to_string(batch)), "$X", extra),
                   "$D", spawnDuration);
}

class ResourceFactoryTest : public testsupport::ResourceWorld {
protected:
    ResourceFactoryTest() {
        // Ties the rock to stone. The factory, the spawnable pool and the rock template all name
        // this one asset, and Rocks() finds the pool through it.
        WriteAsset("data/stone_rock.json", R"({ "type": "SpawnableScriptableResource", "resourceType": "@data/stone.json" })");
        WriteAsset("templates/StoneRock.json", R"({ "objects": [ { "name": "StoneRock", "id": "r", "components": [
            { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] },
            { "type": "SpawnableResource", "resourceElement": { "resource": "@data/stone.json", "amount": 3 },
              "spawnableResourceScriptable": "@data/stone_rock.json", "resourceGO": "#r/Model", "resourceCollider": "#r:BoxCollider" } ],
            "children": [ { "name": "Model" } ] } ] })");
    }
    // Loads the given factories (comma-separated JSON objects) after the inventory and pools.
    void Load(const std::string& factories) {
        LoadSceneText(R"({ "objects": [ { "name": "Managers", "components": [
            { "type": "Inventory", "resources": [ { "resource": "@data/grass.json", "amount": 0 },
                                                  { "resource": "@data/stone.json", "amount": 0 } ] },
            { "type": "ResourcesPool",
              "resourcesPools": [ { "resource": "@data/stone.json", "resourcePool": { "pooledObject": "StoneChunk" } } ],
              "spawnableResourcesPools": [ { "resourceScriptable": "@data/stone_rock.json",
                                             "resourcePool": { "pooledObject": "StoneRock" } } ],
              "resourceUIEPool": { "pooledObject": "Popup" } } ] }, )" + factories + " ] }");
    }
    ResourceFactory& Factory(const std::string& id = "F") { return *Find(id)->GetComponent<ResourceFactory>(); }
    SceneObject* Part(const std::string& path, const std::string& id = "F") { return Find(id)->FindChild(path); }
    // Raises the trigger's event by hand with a null argument, so the tests need neither a player
    // body nor a physics step to open the panel.
    void EnterPanel(const std::string& id = "F") { Factory(id).panelTrigger->OnEnter.Invoke(nullptr); }
    void LeavePanel(const std::string& id = "F") { Factory(id).panelTrigger->OnExit.Invoke(nullptr); }
    // Sets the bag to an exact amount by adding or deducting the difference: Hold(4) with 9 held
    // deducts 5. Tests can therefore call it again without counting what earlier payments left.
    void Hold(int grass) {
        const int delta = grass - Inv().GetResourceAmount(Grass());
        if (delta > 0) Inv().Add(Grass(), delta);
        else Inv().Deduct(Grass(), -delta);
    }
    std::string RowText(const std::string& path) {
        return Part("Canvas/Price/" + path)->GetComponent<ResourceElementUI>()->requiredAmountText->Text();
    }
    Color PriceColor() { return Part("Canvas/Price/Cost/Text")->GetComponent<engine::UIText>()->GetColor(); }
    float Fill() { return Part("Canvas/Progress/Bar")->GetComponent<engine::UIImage>()->FillAmount(); }
    bool Visible(const std::string& path) { return Part("Canvas/" + path)->GetComponent<engine::UIElement>()->IsVisible(); }
    // Looked up by the rock's own asset, because the pool registered for stone hands out chunks
    // and not rocks.
    Pool& Rocks() {
        return *Pools().GetResourcePool(engine::AssetDatabase::Instance().Load<SpawnableScriptableResource>("data/stone_rock.json"));
    }
};

TEST_F(ResourceFactoryTest, PricePanelShowsTheOffersTheBagCanPay) {
    Load(FactoryJson("F", 5));
    EXPECT_TRUE(Visible("Output"));
    EXPECT_EQ(RowText("Cost"), "5");
    EXPECT_EQ(RowText("Gain"), "2");
    struct Case {
        int held;
        bool multi;
        const char* multiCost;
        const char* multiGain;
        Color price;
    };
    // With a batch of 5, 12 grass holds 12 / 5 = 2 whole batches, so the multi offer costs 10 and
    // gives 2, and 17 grass makes it 15 for 3. Nine grass pays for one batch only, which hides the
    // multi offer but keeps the price green; 4 pays for none. Going from 17 down to 9 also shows
    // that an offer opened earlier is closed again.
    const Case cases[] = {
        {12, true, "10", "2", kEnough},
        {17, true, "15", "3", kEnough},
        {9, false, "", "", kEnough},
        {4, false, "", "", kShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        Hold(c.held);
        EnterPanel();
        EXPECT_TRUE(Visible("Price"));
        EXPECT_FALSE(Visible("Output"));
        EXPECT_EQ(Part("Canvas/Price/Multi")->ActiveSelf(), c.multi);
        if (c.multi) {
            EXPECT_EQ(RowText("Multi/Cost"), c.multiCost);
            EXPECT_EQ(RowText("Multi/Gain"), c.multiGain);
        }
        EXPECT_EQ(PriceColor(), c.price);
        LeavePanel();
        // The price replaces the output at once on entering, while the way back is given 0.3 s
        // before it is checked.
        Step(0.3f);
        EXPECT_TRUE(Visible("Output"));
        EXPECT_FALSE(Visible("Price"));
    }
}

TEST_F(ResourceFactoryTest, PaymentsTakeWholeBatchesOrNothing) {
    Load(FactoryJson("F", 5));
    // No frame passes in this test, so production cannot lower the counter between the payments.
    ResourceFactory& f = Factory();
    Hold(12);
    f.ProvideResource();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 7);
    EXPECT_EQ(f.CurAmountToSpawn(), 2) << "spawnAmount units for one batch";
    EXPECT_EQ(Part("Canvas/Progress/Count")->GetComponent<engine::UIText>()->Text(), "2");
    EXPECT_TRUE(Visible("Progress"));

    Hold(12);
    f.ProvideMultiResources();
    // The multi offer takes every whole batch at once: 2 * 5 of the 12 grass, leaving 2.
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 2);
    EXPECT_EQ(f.CurAmountToSpawn(), 4) << "one unit per batch of the multi offer";

    // Short of a batch: nothing at all changes.
    f.ProvideResource();
    f.ProvideMultiResources();
    // Nine grass would still buy a single batch, but the multi offer needs at least two, that is
    // 10, and does not fall back to one.
    Hold(9);
    f.ProvideMultiResources();
    EXPECT_EQ(Inv().GetResourceAmount(Grass()), 9);
    EXPECT_EQ(f.CurAmountToSpawn(), 4);
}

TEST_F(ResourceFactoryTest, PayingWhileProducingOnlyRaisesTheCounter) {
    Load(FactoryJson("F", 5));
    ResourceFactory& f = Factory();
    // Enough for two single payments of 5, each worth 2 units: 4 units in all, at 1 s each.
    Hold(10);
    f.ProvideResource();
    EXPECT_TRUE(f.IsSpawning());
    Step(0.5f);
    const float halfWay = Fill();
    EXPECT_NEAR(halfWay, 0.5f, 0.05f);
    f.ProvideResource();
    EXPECT_EQ(f.CurAmountToSpawn(), 4);
    // One frame is enough to tell: a restarted unit would drop the bar back towards 0 instead of
    // passing its earlier value.
    Frame();
    EXPECT_GT(Fill(), halfWay) << "the current unit runs on undisturbed";
    // Brings the total just past 1 s, so exactly one of the four units is finished and the counter
    // falls from 4 to 3.
    Step(0.55f);
    EXPECT_EQ(f.CurAmountToSpawn(), 3);
    ASSERT_EQ(Rocks().CreatedCount(), 1u);
    SceneObject* rock = Find("StoneRock");
    ASSERT_NE(rock, nullptr);
    EXPECT_TRUE(rock->ActiveInHierarchy());
    // The position of the factory's Out child, which resourceSpawnPosition refers to.
    EXPECT_EQ(rock->transform.Position(), vec3(3, 0, 0));
    EXPECT_FALSE(rock->GetComponent<SpawnableResource>()->IsDepleted());

    // Covers the three units left at 1 s each. No rock goes back to the pool meanwhile, so its
    // created count equals the units produced.
    Step(3.0f);
    EXPECT_EQ(f.CurAmountToSpawn(), 0);
    EXPECT_EQ(Rocks().CreatedCount(), 4u);
    EXPECT_FALSE(f.IsSpawning());
    // Production has already ended; the extra time is for the progress panel to go away.
    Step(0.5f);
    EXPECT_FALSE(Visible("Progress"));
}

TEST_F(ResourceFactoryTest, AutoAddPutsEachUnitInTheBagWithAPopUp) {
    Load(FactoryJson("F", 5, R"(, "autoAddToInventory": true)"));
    ResourceFactory& f = Factory();
    Hold(5);
    f.ProvideResource();
    // A little over one spawnDuration, so that the first of the two paid units is surely finished
    // and the second is not.
    Step(1.05f);
    // A unit adds 1 stone to the bag, not the 3 that the rock template carries, because no rock is
    // involved on this path.
    EXPECT_EQ(Inv().GetResourceAmount(Stone()), 1);
    EXPECT_EQ(PopUps().CreatedCount(), 1u);
    // The newest pop-up is the last child of the pool's holder, and it appears at the Out position
    // even though no rock does.
    EXPECT_EQ(PopUps().Holder()->Children().back()->transform.Position(), vec3(3, 0, 0));
    Step(1.0f);
    EXPECT_EQ(Inv().GetResourceAmount(Stone()), 2);
    EXPECT_EQ(PopUps().CreatedCount(), 2u);
    EXPECT_EQ(Rocks().CreatedCount(), 0u) << "nothing is placed in the world";
}

TEST_F(ResourceFactoryTest, FirstPaymentEverEndsTheTutorialForEveryFactory) {
    Load(FactoryJson("F", 5) + ", " + FactoryJson("G", 5));
    // Joins the scene that is already loaded. The test needs it because the tutorial shows itself
    // partly by switching the player's input off.
    SpawnText(R"({ "objects": [ { "name": "Input", "components": [ { "type": "InputManager" } ] } ] })");
    InputManager& input = *InputManager::Instance.Get();
    Hold(3);
    EnterPanel();
    EXPECT_TRUE(input.InputEnabled()) << "not holding a batch: no tutorial";
    EXPECT_FALSE(Visible("Tutorial"));
    LeavePanel();

    Hold(5);
    // With a full batch in the bag the tutorial opens and blocks input until a payment is made, so
    // the payment has to give the input back.
    EnterPanel();
    EXPECT_FALSE(input.InputEnabled());
    EXPECT_TRUE(Visible("Tutorial"));
    Factory().ProvideResource();
    EXPECT_TRUE(input.InputEnabled());
    EXPECT_FALSE(Visible("Tutorial"));
    EXPECT_EQ(Store::GetInt(SaveKeys::FactoryTutorial), 1);

    // Another factory of the same level, loaded before the payment, shows no tutorial either.
    Hold(5);
    // The bag holds a batch again, so a shortage cannot be the reason that G stays quiet. What
    // holds it back is the stored flag, which G has to read on entering and not just when it is
    // loaded.
    EnterPanel("G");
    EXPECT_TRUE(input.InputEnabled());
    EXPECT_FALSE(Part("Canvas/Tutorial", "G")->ActiveSelf());
}

// A batch that is not a positive amount would divide by zero or hand out the output for free.
TEST_F(ResourceFactoryTest, BatchOfNothingTakesNoPaymentAndSaysSoOnce) {
    for (int batch : {0, -3}) {
        SCOPED_TRACE(batch);
        // Cleared before loading, because the error is logged while the factory loads and has to
        // be counted afresh for each batch.
        log.Clear();
        Load(FactoryJson("F", batch));
        ResourceFactory& f = Factory();
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "is not a positive amount"), 1);
        EXPECT_FALSE(f.CanTrade());
        Hold(12);
        EnterPanel();
        EXPECT_FALSE(Part("Canvas/Price/Multi")->ActiveSelf());
        // Twelve grass is more than either batch, so a plain comparison of held and needed amounts
        // would show the price as payable.
        EXPECT_EQ(PriceColor(), kShort);
        f.ProvideResource();
        f.ProvideMultiResources();
        Step(0.5f);
        EXPECT_EQ(Inv().GetResourceAmount(Grass()), 12);
        EXPECT_EQ(Inv().GetResourceAmount(Stone()), 0);
        EXPECT_EQ(f.CurAmountToSpawn(), 0);
        EXPECT_FALSE(f.IsSpawning());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << "said once, not on every try";
    }
}

TEST_F(ResourceFactoryTest, NoProductionTimeGivesOneUnitAFrameAndAFullBar) {
    Load(FactoryJson("F", 5, R"(, "autoAddToInventory": true)", "0"));
    ResourceFactory& f = Factory();
    Hold(5);
    f.ProvideResource();
    // The payment itself hands out nothing, even without a production time; the first unit waits
    // for the next frame.
    EXPECT_EQ(Inv().GetResourceAmount(Stone()), 0);
    Frame();
    EXPECT_EQ(Inv().GetResourceAmount(Stone()), 1);
    // Elapsed time over a duration of 0 is no usable fraction, and 0 / 0 would be NaN, so the bar
    // has to be set to full outright.
    EXPECT_EQ(Fill(), 1.0f);
    Frame();
    EXPECT_EQ(Inv().GetResourceAmount(Stone()), 2);
    EXPECT_FALSE(std::isnan(Fill()));
    EXPECT_FALSE(f.IsSpawning());
}

// What a level designer places: every reference of the template resolves.
TEST_F(ResourceFactoryTest, TemplateWiresItsPanelsOffersAndOutput) {
    // Points the database at the project's own assets in place of the files written by the
    // fixture. This has to come first, as the settings, the template and the resources below are
    // all looked up under this root.
    engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    engine::ProjectSettings::Load();  // the layer names
    SpawnText(R"({ "objects": [
      { "name": "Bag", "components": [ { "type": "Inventory", "resources": [
          { "resource": "@data/resources/grass.json", "amount": 0 }, { "resource": "@data/resources/stone.json", "amount": 0 } ] } ] },
      { "id": "mill", "template": "Factory", "components": [ { "type": "ResourceFactory", "autoAddToInventory": true,
          "requiredResource": { "resource": "@data/resources/grass.json", "amount": 10 } } ] } ] })");
    // Only the missing output, which the level sets, may be reported.
    for (const auto& line : log.Lines())
        if (line.text.find("has no output") == std::string::npos) ADD_FAILURE() << line.text;
    // The scene sets no name, so the object is found under the template's name and not under its
    // id, mill.
    ResourceFactory& f = *Find("Factory")->GetComponent<ResourceFactory>();
    for (const auto* ref : {&f.requiredResourceUI, &f.providedResourceUI, &f.multiResourcesCostUI, &f.multiResourcesGainedUI})
        EXPECT_TRUE(*ref);
    EXPECT_TRUE(f.multiResourcePanel);
    EXPECT_TRUE(f.spawningProgressUIE);
    EXPECT_TRUE(f.curSpawnAmountText);
    EXPECT_TRUE(f.progressBarIMG);
    EXPECT_TRUE(f.requiredResourcesPanelUIE);
    EXPECT_TRUE(f.providedResourceUIE);
    EXPECT_TRUE(f.tutorialUIE);
    EXPECT_TRUE(f.spawningVFX);
    EXPECT_TRUE(f.resourceSpawnPosition);
    EXPECT_TRUE(f.resourceChunksTarget);
    // Fatal, unlike the checks above, because the next line dereferences the trigger.
    ASSERT_TRUE(f.panelTrigger);
    // The trigger that opens the price has to sit on an object of its own and not on the factory
    // itself.
    EXPECT_NE(&f.panelTrigger->sceneObject, &f.sceneObject);
    // The level's amount of 10 reaches the row inside the template, so overriding one field keeps
    // the template's references intact.
    EXPECT_EQ(f.requiredResourceUI->requiredAmountText->Text(), "10");
    EXPECT_FALSE(f.providedResourceUIE->IsVisible()) << "shown only near its own volume";
}

}  // namespace
}  // namespace game
