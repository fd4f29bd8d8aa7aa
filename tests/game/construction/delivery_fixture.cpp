/*
 * Builds small delivery levels as JSON and moves a player through them for the tests that derive
 * from DeliveryTest. Load() creates one taker, either a quest or a resource consumer, with its
 * manager, an inventory, two trigger zones and a panel of rows. The taker's events are wired to a
 * DeliveryRecorder, which writes them to the journal in the order they arrive. Enter(),
 * StandAtPanel() and Leave() then place the player relative to the zones.
 */
#include "tests/game/construction/delivery_fixture.h"

#include <cstdio>

#include "engine/reflect/type_registry.h"

namespace testsupport {

// The level binds events by method name, so each name registered here must match the "method" text
// that Load() writes.
void DeliveryRecorder::Describe(engine::TypeBuilder<DeliveryRecorder>& type) {
    type.Method("Progress", &DeliveryRecorder::Progress)
        .Method("Completed", &DeliveryRecorder::Completed)
        .Method("LoadedComplete", &DeliveryRecorder::LoadedComplete);
}

void DeliveryRecorder::Progress(float progress) {
    char text[32];
    // Three fixed decimals make journal entries comparable as text: 3 of 8 is logged as "progress
    // 0.375".
    std::snprintf(text, sizeof text, "progress %.3f", progress);
    Journal().push_back(text);
}

void DeliveryRecorder::Completed() { Journal().push_back("complete"); }

void DeliveryRecorder::LoadedComplete() { Journal().push_back("loaded complete"); }

DeliveryTest::DeliveryTest() {
    // The recorder type must be registered before a level that names it is loaded, so this happens
    // in the constructor.
    engine::TypeRegistry::Instance().Register<DeliveryRecorder>("DeliveryRecorder");
    // The triggers filter by the layer name "Player" while the player object carries the number 8;
    // this line ties the two together.
    engine::Layers::SetName(8, "Player");
    WriteAsset("data/resources/grass.json",
               R"({ "type": "Resource", "id": "grass", "resourceIcon": "sprites/grass.png" })");
    WriteAsset("data/resources/stone.json",
               R"({ "type": "Resource", "id": "stone", "resourceIcon": "sprites/stone.png" })");
}

// The id doubles as the file name, so only "grass" and "stone", written by the constructor, are
// available unless a test adds more.
const game::Resource* DeliveryTest::Kind(const std::string& id) const {
    return engine::AssetDatabase::Instance().Load<game::Resource>("data/resources/" + id + ".json");
}

// Turns the setup into level text, loads it and returns the taker's component, or null if the
// taker, the player or the component is not found.
engine::Component* DeliveryTest::Load(const Setup& s) {
    const bool quest = s.type == "RequirementsQuest";
    std::string required, rowRefs, rows;
    // A negative row count means one row per required resource. An explicit number lets a test
    // supply too few or too many rows for the requirements.
    const int rowCount = s.rows < 0 ? static_cast<int>(s.required.size()) : s.rows;
    for (size_t i = 0; i < s.required.size(); ++i)
        required += std::string(i ? ", " : "") + R"({ "resource": "@data/resources/)" + s.required[i].first +
                    R"(.json", "amount": )" + std::to_string(s.required[i].second) + " }";
    for (int i = 0; i < rowCount; ++i) {
        // Rows start inactive with the text "-", so a test can tell a row that has been filled in
        // from one left untouched.
        const std::string id = "row" + std::to_string(i);
        rowRefs += std::string(i ? ", " : "") + "\"#" + id + ":ResourceElementUI\"";
        rows += std::string(i ? ", " : "") + R"({ "id": ")" + id + R"(", "name": "Row)" + std::to_string(i) +
                R"(", "active": false, "components": [ { "type": "RectTransform" },
                  { "type": "ResourceElementUI", "icon": "#)" + id + R"(/Icon:UIImage", "requiredAmountText": "#)" +
                id + R"(/Text:UIText" } ],
                "children": [ { "id": ")" + id + R"(/Icon", "name": "Icon", "components": [ { "type": "RectTransform" }, { "type": "UIImage" } ] },
                              { "id": ")" + id + R"(/Text", "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "UIText", "text": "-" } ] } ] })";
    }
    // Quests and consumers name their completion and load events differently; picking the names
    // here lets both feed the same recorder methods.
    const std::string completeEvent = quest ? "OnQuestComplete" : "OnConsumptionCompleteEvent";
    const std::string loadedEvent = quest ? "OnSceneLoadQuestComplete" : "OnFullyConsumedAtSceneStart";
    // With listed off, the manager exists but its list is empty, so the taker is in the level
    // without being registered there.
    const std::string manager =
        quest ? R"({ "type": "QuestsManager", "Quests": [)" + std::string(s.listed ? "\"#taker:RequirementsQuest\"" : "") + "] }"
              : R"({ "type": "ResourceConsumersManager", "ResourceConsumers": [)" +
                    std::string(s.listed ? "\"#taker:ResourceConsumer\"" : "") + "] }";
    // The fields text goes after the taker's last field and the objects text after the last
    // object, so each must begin with a comma when it is not empty. The delivery zone is 2 units
    // wide and the panel zone 8, both centred on the taker, and the player starts at z = 20,
    // outside both.
    const std::string json = R"({ "objects": [
      { "id": "rec", "name": "Recorder", "components": [ { "type": "DeliveryRecorder" } ] },
      { "name": "Inventory", "components": [ { "type": "Inventory", "resources": [
          { "resource": "@data/resources/grass.json", "amount": )" + std::to_string(s.grass) + R"( },
          { "resource": "@data/resources/stone.json", "amount": )" + std::to_string(s.stone) + R"( } ] } ] },
      { "name": "Manager", "components": [ )" + manager + R"( ] },
      { "id": "taker", "name": "Taker", "components": [ { "type": ")" + s.type + R"(",
          "consumptionTrigger": "#zone:CustomTrigger", "panelTrigger": "#panelzone:CustomTrigger",
          "requiredResources": [ )" + required + R"( ],
          "resourceChunksTarget": "#taker",
          "requiredResourcesUI": [ )" + rowRefs + R"( ],
          "requiredResourcesPanelUIE": "#panel:UIElement",
          "OnConsuming": [ { "target": "#rec:DeliveryRecorder", "method": "Progress" } ],
          ")" + completeEvent + R"(": [ { "target": "#rec:DeliveryRecorder", "method": "Completed" } ],
          ")" + loadedEvent + R"(": [ { "target": "#rec:DeliveryRecorder", "method": "LoadedComplete" } ])" +
                             s.fields + R"( } ],
        "children": [
          { "id": "zone", "name": "Zone", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
                                                          { "type": "CustomTrigger", "layers": ["Player"] } ] },
          { "id": "panelzone", "name": "PanelZone", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [8, 2, 8] },
                                                                    { "type": "CustomTrigger", "layers": ["Player"] } ] },
          { "id": "panel", "name": "Panel", "active": false,
            "components": [ { "type": "RectTransform" }, { "type": "UIElement",
                "showAnimation": { "duration": 0.1 }, "hideAnimation": { "duration": 0.1 } } ],
            "children": [ )" + rows + R"( ] } ] },
      { "name": "Player", "position": [0, 0, 20], "layer": 8, "components": [
          { "type": "SphereCollider", "radius": 0.3 }, { "type": "RigidBody", "isKinematic": true } ] })" +
                             s.objects + R"( ] })";
    LoadSceneText(json, "level.json");
    player = Find("Player");
    engine::SceneObject* taker = Find("Taker");
    if (!taker || !player) return nullptr;
    // Matching on the type name lets one function return either kind of taker through the base
    // class.
    for (auto& c : taker->Components())
        if (c->TypeName() == s.type) return c.get();
    return nullptr;
}

// The origin is the centre of both zones, so the player is in delivery range and panel range at
// once. Three short frames give the triggers time to react while adding only 0.03 s of delivery
// time.
void DeliveryTest::Enter() {
    player->transform.SetPosition({0, 0, 0});
    for (int i = 0; i < 3; ++i) Frame(0.01f);
}

// At z = 3 the player's sphere spans 2.7 to 3.3: inside the panel zone, which reaches 4, but
// outside the delivery zone, which ends at 1.
void DeliveryTest::StandAtPanel() {
    player->transform.SetPosition({0, 0, 3});
    for (int i = 0; i < 3; ++i) Frame(0.01f);
}

// Returns the player to its starting distance, well clear of both zones, and lets the triggers
// notice.
void DeliveryTest::Leave() {
    player->transform.SetPosition({0, 0, 20});
    for (int i = 0; i < 3; ++i) Frame(0.01f);
}

std::string DeliveryTest::RowText(int i) {
    engine::SceneObject* row = Taker()->FindChild("Panel/Row" + std::to_string(i));
    // A missing row gives a readable text in the failed comparison instead of a null dereference.
    if (!row) return "(no row)";
    return row->GetComponent<game::ResourceElementUI>()->requiredAmountText->Text();
}

}  // namespace testsupport
