/*
 * Checks the shipped resource assets against the code that uses them, so a broken data file or
 * template fails here and not in play. The fixture points the shared asset database at the source
 * tree; the tests then load the data, spawn the templates and drive them through a pool, the
 * inventory and the HUD. Each test ends by requiring an empty log, which catches problems that are
 * only reported there. A new kind has to be added to the list of files, to the expected ids and to
 * the HUD template together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_image.h"
#include "game/camera/camera_rig.h"
#include "game/inventory/resource_bar.h"
#include "game/inventory/resource_ui_e.h"
#include "game/inventory/ui_manager.h"
#include "game/inventory/inventory.h"
#include "game/resources/resource.h"
#include "game/resources/resource_chunk.h"
#include "game/resources/resources_pool.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

// File names without their extension, not ids. The list also fixes how many bars the HUD must
// have.
const char* const kKinds[] = {"grass", "stone", "snow", "sand", "wood", "bones"};

// The resource kinds, chunks, pop-up and HUD the game ships with, read from the real assets.
class ResourceContentTest : public testsupport::WorldTest {
protected:
    ResourceContentTest() {
        engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
        // The layer has to carry its name before a chunk is spawned, because the chunk test looks
        // the layer up by that name.
        engine::Layers::SetName(10, "Chunks");
    }
    // The pop-up test sets this static by hand, so it is cleared here to keep a rig from an
    // earlier world out of the next test.
    ~ResourceContentTest() override { CameraRig::Instance.Reset(); }

    static const Resource* Kind(const std::string& file) {
        return engine::AssetDatabase::Instance().Load<Resource>("data/resources/" + file + ".json");
    }
    // A missing template is recorded with its name and gives null. ASSERT cannot be used in a
    // function that returns a value, so callers check the pointer themselves.
    engine::SceneObject* Spawn(const std::string& name) {
        const engine::Template* t = engine::AssetDatabase::Instance().LoadTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        return t ? engine::Instantiate(t) : nullptr;
    }
    void ExpectNoLogLines() {
        // Each line becomes a failure of its own, so one run shows all the messages.
        for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    }
};

TEST_F(ResourceContentTest, EveryKindHasADistinctIdAndAnIconThatExists) {
    std::set<std::string> ids;
    for (const char* file : kKinds) {
        SCOPED_TRACE(file);
        const Resource* kind = Kind(file);
        ASSERT_NE(kind, nullptr);
        EXPECT_FALSE(kind->Id().empty());
        // insert() reports false for an id that is already in the set, which names the second file
        // of a clashing pair.
        EXPECT_TRUE(ids.insert(kind->Id()).second) << "ids name the stored amounts and must differ";
        EXPECT_TRUE(engine::AssetDatabase::Instance().Exists(kind->ResourceIcon())) << kind->ResourceIcon();
    }
    // Comparing the whole set also fixes the spelling: a renamed id would still be distinct but
    // would no longer match amounts stored under the old one.
    EXPECT_EQ(ids, (std::set<std::string>{"Grass", "Stone", "Snow", "Sand", "Wood", "Bones"}));
    ExpectNoLogLines();
}

TEST_F(ResourceContentTest, ChunkTemplatesArePhysicalPiecesOnTheChunkLayer) {
    for (const char* name : {"GrassChunk", "StoneChunk", "SnowChunk", "SandChunk", "WoodChunk", "BonesChunk"}) {
        SCOPED_TRACE(name);
        engine::SceneObject* chunk = Spawn(name);
        ASSERT_NE(chunk, nullptr);
        auto* piece = chunk->GetComponent<ResourceChunk>();
        ASSERT_NE(piece, nullptr);
        EXPECT_NE(piece->GetRigidBody(), nullptr);
        EXPECT_NE(piece->GetCollider(), nullptr);
        // A kinematic body ignores gravity and forces, so such a chunk would hang where it was
        // spawned.
        EXPECT_FALSE(piece->GetRigidBody()->isKinematic);
        EXPECT_NE(chunk->GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_EQ(chunk->Layer(), engine::Layers::NameToLayer("Chunks"));
    }
    // Half a second of running gives the chunks time to log anything that goes wrong after
    // spawning.
    Step(0.5f);
    ExpectNoLogLines();
}

TEST_F(ResourceContentTest, PopupTemplateShowsAHarvestAndReturnsToItsPool) {
    auto roots = SpawnText(R"({ "objects": [
      { "name": "Pools", "components": [ { "type": "ResourcesPool", "resourceUIEPool": { "pooledObject": "ResourcePopup" } } ] },
      { "name": "Camera", "position": [0, 6, -8], "components": [ { "type": "Camera" } ] } ] })");
    engine::SceneObject& rigObject = World().CreateObject("Rig");
    // The object is switched off before the rig is added, since only the rig's camera is wanted
    // here; Instance is therefore assigned by hand below.
    rigObject.SetActive(false);
    CameraRig* rig = rigObject.AddComponent<CameraRig>();
    // Roots come back in the order of the text, so index 1 is the camera.
    rig->camera = roots[1]->GetComponent<engine::Camera>();
    CameraRig::Instance = rig;

    Pool& pool = ResourcesPool::Instance->resourceUIEPool;
    engine::SceneObject* obj = pool.GetOne();
    ASSERT_NE(obj, nullptr);
    auto* popup = obj->GetComponent<ResourceUIE>();
    ASSERT_NE(popup, nullptr);
    obj->transform.SetPosition({2, 1, 3});
    popup->ShowAcquiredResource(12, Kind("grass")->ResourceIcon());
    EXPECT_EQ(popup->countText->Text(), "+12");
    EXPECT_EQ(popup->icon->sprite, "sprites/resources/grass.png");
    // The pop-up must be fully opaque 0.4 seconds in, and switched off and back in the pool by 1.9
    // seconds.
    Step(0.4f);
    EXPECT_FLOAT_EQ(popup->accuiredResourcesCanvasGroup->Alpha(), 1.0f);
    Step(1.5f);
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_EQ(pool.WaitingCount(), 1u);

    // The pool hands out the one object waiting in it, so `popup` still points at the instance in
    // use and its text can be read through it.
    pool.GetOne()->GetComponent<ResourceUIE>()->ShowUpgradeAlert(3);
    EXPECT_EQ(popup->requiredUpgradeText->Text(), "LEVEL 3");
    ExpectNoLogLines();
}

TEST_F(ResourceContentTest, HudTemplateHasABarForEveryKindAndFollowsTheInventory) {
    std::string resources;
    for (const char* file : kKinds)
        resources += std::string(resources.empty() ? "" : ", ") + R"({ "resource": "@data/resources/)" + file +
                     R"(.json", "amount": 0 })";
    engine::SceneObject* hudObject = Spawn("ResourceHUD");
    ASSERT_NE(hudObject, nullptr);
    // The inventory fills the bars in its start, as it does in a level.
    SpawnText(R"({ "objects": [ { "name": "Inventory", "components": [ { "type": "Inventory", "resources": [ )" +
              resources + " ] } ] } ] }");
    Frame();
    UIManager* hud = hudObject->GetComponent<UIManager>();
    ASSERT_NE(hud, nullptr);
    // An equal count together with a bar found for each kind leaves no room for a spare bar.
    ASSERT_EQ(hud->resourcesSlots.size(), std::size(kKinds));
    for (const char* file : kKinds) {
        SCOPED_TRACE(file);
        ResourceBar* bar = hud->GetResourceBar(Kind(file));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->resourceIcon->sprite, Kind(file)->ResourceIcon());
        EXPECT_FALSE(bar->sceneObject.ActiveSelf()) << "nothing held yet";
    }
    engine::UIElement* panel = hud->resourceSlotsHolderUIE.Get();
    ASSERT_NE(panel, nullptr);

    Inventory::Instance->Add(Kind("wood"), 7);
    // The panel has to show at once, while the number is read only after a second.
    EXPECT_TRUE(panel->IsVisible());
    Step(1.0f);
    EXPECT_EQ(hud->GetResourceBar(Kind("wood"))->resourceAmount->Text(), "7");
    ASSERT_TRUE(Inventory::Instance->Deduct(Kind("wood"), 7));
    Step(1.5f);
    // The object itself must be off by now, so 1.5 seconds has to cover the whole way from the
    // last deduction to the end of hiding.
    EXPECT_FALSE(panel->sceneObject.ActiveSelf()) << "hidden again once nothing is held";
    ExpectNoLogLines();
}

}  // namespace
}  // namespace game
