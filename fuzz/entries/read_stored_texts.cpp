/*
 * Treats the input as saved delivery progress and tests it at two levels. First the parser alone
 * is checked for consistent results and a clean round trip. Then the texts are put in an in-memory
 * store, a small fixed level is loaded and run for one frame, and the store is read again to see
 * what became of them. Readable progress must survive unchanged, and anything else must have been
 * replaced by something readable.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine_host.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/layers.h"
#include "engine/store/settings_store.h"
#include "fuzz/entries/fuzz_entries.h"
#include "game/construction/delivery.h"

namespace fuzzing {

namespace {

// A consumer of three kinds and a requirements quest of two, each listed by its manager at
// index 0, so they read "RESOURCE_CONSUMER_0" and "QUESTVALUE_0".
constexpr const char* kLevel = R"({ "objects": [
  { "name": "Inventory", "components": [ { "type": "Inventory", "resources": [
      { "resource": "@data/resources/grass.json", "amount": 0 } ] } ] },
  { "name": "Consumers", "components": [
      { "type": "ResourceConsumersManager", "ResourceConsumers": ["#consumer:ResourceConsumer"] } ] },
  { "name": "Quests", "components": [
      { "type": "QuestsManager", "Quests": ["#quest:RequirementsQuest"] } ] },
  { "id": "consumer", "name": "Consumer", "components": [ { "type": "ResourceConsumer",
      "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 5 },
                             { "resource": "@data/resources/stone.json", "amount": 3 },
                             { "resource": "@data/resources/sand.json", "amount": 0 } ] } ] },
  { "id": "quest", "name": "Quest", "components": [ { "type": "RequirementsQuest",
      "requiredResources": [ { "resource": "@data/resources/grass.json", "amount": 4 },
                             { "resource": "@data/resources/stone.json", "amount": 2 } ] } ] } ] })";

// Ties a store key to the number of amounts its text must hold.
struct Slot {
    const char* key;
    size_t count;
};
// The counts must match the requiredResources lists in kLevel, where an entry with amount 0 still
// counts. The order must match the texts array in ReadStoredTexts, which is looked up by position
// in this table.
constexpr Slot kSlots[] = {{"RESOURCE_CONSUMER_0", 3}, {"QUESTVALUE_0", 2}};

// Checks the parser's contract for one text and one expected count: either it gives no amounts at
// all, or exactly count of them that survive being written and read again.
void CheckParse(std::string_view text, size_t count) {
    std::vector<int> parsed;
    const auto result = game::Delivery::ParseAmounts(text, count, parsed);
    if (result != game::Delivery::Parsed::Amounts) {
        if (!parsed.empty()) Violated("a text that does not parse gives no amounts");
        return;
    }
    if (parsed.size() != count) Violated("parsed amounts match the requirement count");
    // Written back in the stored form, the amounts read the same.
    std::string again;
    // Joins with commas and puts none before the first, so {5, 3, 0} becomes "5,3,0".
    for (size_t i = 0; i < parsed.size(); ++i) again += (i ? "," : "") + std::to_string(parsed[i]);
    std::vector<int> reparsed;
    // The values are compared, not the texts, so the input may be spelled differently from the
    // form written here.
    if (game::Delivery::ParseAmounts(again, count, reparsed) != game::Delivery::Parsed::Amounts ||
        reparsed != parsed)
        Violated("stored amounts read back as written");
}

}  // namespace

void ReadStoredTexts(Bytes input) {
    const std::string all(reinterpret_cast<const char*>(input.data()), input.size());
    // The consumer's text, then after the first line break the quest's.
    const size_t split = all.find('\n');
    // With "1,2,0\n3,1" the consumer gets "1,2,0" and the quest "3,1". Without a line break, split
    // is npos, so the first text takes the whole input and the second is empty. Later line breaks
    // stay in the quest's text.
    const std::string texts[] = {all.substr(0, split),
                                 split == std::string::npos ? std::string() : all.substr(split + 1)};
    // The whole input is tried against counts 0 to 4, which takes in the real 2 and 3 as well as
    // counts no slot uses.
    for (size_t count = 0; count < 5; ++count) CheckParse(all, count);
    // The slot's distance from the start of kSlots is its index, which picks the matching text.
    for (const Slot& slot : kSlots) CheckParse(texts[&slot - kSlots], slot.count);

    engine::AssetDatabase& assets = engine::AssetDatabase::Instance();
    const std::filesystem::path previousRoot = assets.Root();
    assets.SetRoot(AssetsOverlay());
    // The length leaves out the terminating zero, so the file ends at the closing brace.
    WriteFile(AssetsOverlay() / "fuzz" / "level.json",
              Bytes(reinterpret_cast<const std::uint8_t*>(kLevel), std::char_traits<char>::length(kLevel)));
    engine::Store::Install(engine::SettingsStore::InMemory());
    // The texts must be in the store before the scene loads, so that its objects find them as they
    // start.
    for (const Slot& slot : kSlots) engine::Store::SetString(slot.key, texts[&slot - kSlots]);
    {
        engine::HostOptions options;
        // The level is needed for its game logic alone, so rendering, interface, input and audio
        // stay off.
        options.render = options.ui = options.input = options.audio = false;
        std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create(options);
        host->Scenes().LoadSceneFile("fuzz/level.json");
        host->Frame(1.0f / 30.0f);
        for (const Slot& slot : kSlots) {
            const std::string& before = texts[&slot - kSlots];
            const std::string after = engine::Store::GetString(slot.key);
            std::vector<int> parsed;
            const bool wasAmounts =
                game::Delivery::ParseAmounts(before, slot.count, parsed) == game::Delivery::Parsed::Amounts;
            // Progress that reads is kept as it was; anything else is replaced by amounts that read.
            if (wasAmounts && after != before) Violated("readable stored progress is kept");
            // This holds for every slot, whether its text was readable before or not.
            if (game::Delivery::ParseAmounts(after, slot.count, parsed) != game::Delivery::Parsed::Amounts)
                Violated("unreadable stored progress is replaced by readable amounts");
        }
    }
    assets.SetRoot(previousRoot);
    engine::Store::Install(engine::SettingsStore::InMemory());
}

}  // namespace fuzzing
