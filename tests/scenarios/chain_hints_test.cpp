// The hints of the strip levels as shipped lead through their chain of islands: the level's kind
// to the first island's pad, the fed island to its shop, the vacuum bought to the second island,
// that island fed to its stairs, logs enough to the last island and the last island to the end.
// A store that already holds progress (from a build before these hints) shows the hint of where
// the player stands as soon as the level is loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "game/construction/area.h"
#include "game/construction/resource_consumer.h"
#include "game/hints/hint_pointer.h"
#include "game/hints/hints_manager.h"
#include "game/inventory/inventory.h"
#include "game/player/rigid_player_controller.h"
#include "game/vacuum/vacuum_upgrades_manager.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Store;

const char* kDirs[] = {"templates", "data", "audio", "sprites", "fonts", "scenes"};

class ChainHintsTest : public testsupport::WorldTest {
protected:
    static engine::HostOptions Options() {
        engine::HostOptions o = Bare();
        o.ui = o.audio = true;
        return o;
    }
    ChainHintsTest() : WorldTest(Options()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : kDirs) fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~ChainHintsTest() override {
        std::error_code ec;
        for (const char* dir : kDirs) fs::remove(assetsDir / dir, ec);
    }

    void Load(const std::string& scene) {
        scenes->LoadSceneFile("scenes/" + scene + ".json");
        Frame();
        ASSERT_NE(game::HintsManager::Instance.Get(), nullptr);
        Step(0.2f);
    }
    // What the arrow points at; null while it is put away.
    engine::SceneObject* Pointed() {
        const game::HintPointer* arrow = game::HintsManager::Instance->hintPointer.Get();
        if (!arrow || !arrow->sceneObject.ActiveSelf()) return nullptr;
        return arrow->target.Get();
    }
    engine::SceneObject* Named(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // The island of that name (a travel station may share it).
    engine::SceneObject* Island(const std::string& name) {
        engine::SceneObject* found = nullptr;
        for (auto& scene : World().Scenes())
            for (auto& root : scene->Roots())
                root->VisitSubtree([&](engine::SceneObject& o) {
                    if (!found && o.name == name && o.GetComponent<game::Area>()) found = &o;
                });
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    engine::SceneObject* Pad(const std::string& island) {
        engine::SceneObject* o = Island(island);
        return o ? o->FindChild("Consume Zone") : nullptr;
    }
    void Give(const std::string& kind, int amount) {
        game::Inventory* inventory = game::Inventory::Instance.Get();
        for (const auto& e : inventory->resources)
            if (e.GetResource()->Id() == kind) {
                const int held = inventory->GetResourceAmount(e.GetResource());
                if (held < amount) inventory->Add(e.GetResource(), amount - held);
            }
        Step(0.2f);
    }
    void Feed(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        auto* consumer = o->GetComponent<game::ResourceConsumer>();
        ASSERT_NE(consumer, nullptr) << o->name;
        consumer->ForceCompleteConsumption();
        Step(0.5f);
    }
    void ForgetHints() {
        for (int i = 0; i < 16; ++i) Store::DeleteKey("HINT_" + std::to_string(i));
    }
    // A store that starts the level with the vacuum below the one its shop sells last, as a
    // player arrives along the cycle.
    void FreshStore(int vacuum) {
        Store::DeleteAll();
        Store::SetInt("DAILY_BONUS_LAST_DAY", 99991231);  // no bonus portal
        Store::SetInt("UPGRADE_INDEX", vacuum - 1);
        game::VacuumUpgradesManager::Instance->RefreshUpgrade();
    }
};

TEST_F(ChainHintsTest, EachStripLevelsHintsLeadThroughItsIslandsAndShowAtLoad) {
    struct Level {
        const char* scene;
        const char* islands[3];
        const char* kind;
        int first;  // what the first island asks of the level's kind
        int wood;   // and the last island of logs
        int vacuum;  // the player's on arrival
    };
    const Level levels[] = {
        {"snow", {"Frost Garden", "Ice Quarry", "Summit Lodge"}, "Snow", 40, 45, 3},
        {"desert", {"Oasis", "Fossil Dig", "Sun Temple"}, "Sand", 40, 45, 4},
        {"cemetery", {"Chapel Yard", "Ossuary", "Bell Tower Hill"}, "Bones", 50, 80, 5},
    };
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    for (const Level& level : levels) {
        SCOPED_TRACE(level.scene);
        const std::string first = level.islands[0], second = level.islands[1], last = level.islands[2];
        FreshStore(level.vacuum);
        Load(level.scene);
        EXPECT_EQ(Pointed(), nullptr) << "nothing to point at before the level's kind is gathered: "
                                      << (Pointed() ? Pointed()->Path() : "");
        Give(level.kind, level.first - 1);
        EXPECT_EQ(Pointed(), nullptr);
        Give(level.kind, level.first);
        EXPECT_EQ(Pointed(), Pad(first));
        Feed(Island(first));
        EXPECT_EQ(Pointed(), Named(first + " Vacuum Shop"));
        Feed(Named(first + " Vacuum Shop"));
        EXPECT_EQ(Pointed(), Pad(second));
        Feed(Island(second));
        EXPECT_EQ(Pointed(), Named(second + " Stairs"));
        Give("Wood", level.wood);
        EXPECT_EQ(Pointed(), Pad(last));

        // The islands fed so far are stored, the hints are not (a store from before them):
        // loaded again, the arrow points on from where the player stands, at once.
        ForgetHints();
        Load(level.scene);
        EXPECT_EQ(Pointed(), Pad(last));
        Feed(Island(last));
        EXPECT_EQ(Pointed(), Named("Level End"));

        // Only the first island fed: its shop.
        FreshStore(level.vacuum);
        Load(level.scene);
        Feed(Island(first));
        ForgetHints();
        Load(level.scene);
        EXPECT_EQ(Pointed(), Named(first + " Vacuum Shop"));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
        for (const auto& l : log.Lines(engine::LogLevel::Warning)) ADD_FAILURE() << l.text;
        log.Clear();
    }
}

}  // namespace
