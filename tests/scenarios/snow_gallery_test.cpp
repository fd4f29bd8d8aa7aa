// The snow level's gallery as shipped: seated at the snow cannon, each snowman knocked over wins a
// ticket on the board, and the tickets blast the igloo's ice gate open before the round is won.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/autoplay_cannons.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_text.h"
#include "game/minigames/cannon_targets_manager.h"
#include "game/minigames/destructable_wall.h"
#include "game/minigames/snow_cannon_controller.h"
#include "game/player/rigid_player_controller.h"
#include "game/quests/snow_shooting_quest.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::vec3;

class SnowGalleryTest : public testsupport::WorldTest {
protected:
    static engine::HostOptions WithUI() {
        engine::HostOptions o = Bare();
        o.ui = true;
        return o;
    }
    SnowGalleryTest() : WorldTest(WithUI()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        UseProjectSettings();
    }
    ~SnowGalleryTest() override {
        std::error_code ec;
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::remove(assetsDir / dir, ec);
    }
    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
};

TEST_F(SnowGalleryTest, KnockedSnowmenWinTicketsThatBlastTheIglooOpen) {
    engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
    scenes->LoadSceneFile("scenes/snow.json");
    Frame();
    auto* player = game::RigidPlayerController::Instance.Get();
    auto* cannon = Any("Cannon")->GetComponent<game::SnowCannonController>();
    auto* round = Any("Gallery Round")->GetComponent<game::CannonTargetsManager>();
    auto* tickets = Any("Gallery Tickets")->GetComponent<game::SnowShootingQuest>();
    auto* gate = Any("Ice Gate")->GetComponent<game::DestructableWall>();
    ASSERT_TRUE(player && cannon && round && tickets && gate);
    auto* count = tickets->ticketsText.Get();
    auto* panel = tickets->requirementsUIE.Get();
    ASSERT_TRUE(count && panel);
    EXPECT_EQ(count->Text(), "0/6");
    EXPECT_TRUE(panel->IsVisible());
    // No more tickets asked than one round gives: a round of 8 hits, a ticket each.
    EXPECT_EQ(app::TicketsPerRound(*round, *tickets), 8);

    player->transform.SetPosition(Any("Cannon")->FindChild("Seat")->transform.Position() + vec3(0, 1.1f, 0));
    Step(0.5f);
    ASSERT_TRUE(cannon->IsControlled());

    // The bot's aim, held on the nearest snowman up while the cannon fires on its own.
    const engine::SceneObject* muzzle = cannon->Muzzle();
    int ticketsAtOpening = -1;
    float wonFor = 0;
    for (float t = 0; t < 60 && wonFor < 3; t += 1.0f / 60.0f) {
        if (round->RoundsWon() > 0) wonFor += 1.0f / 60.0f;
        vec3 aim{0};
        if (app::NearestTargetUp(*round, muzzle->transform.Position(), cannon->LaunchSpeed(), aim)) {
            const engine::vec2 e = app::BarrelAnglesFor(
                *cannon, app::AimDirection(muzzle->transform.Position(), aim, cannon->LaunchSpeed(), false));
            cannon->cannonTransform->transform.SetLocalEulerAngles({e.x, e.y, 0});
        }
        Frame();
        if (gate->IsDestroyed() && ticketsAtOpening < 0) ticketsAtOpening = tickets->GetTickets();
    }
    // The sixth ticket opens it, a moment after its hit.
    EXPECT_GE(ticketsAtOpening, 6);
    ASSERT_EQ(round->RoundsWon(), 1);
    EXPECT_EQ(tickets->GetTickets(), 8);
    EXPECT_TRUE(tickets->Collected());
    EXPECT_TRUE(gate->IsDestroyed());
    EXPECT_TRUE(app::RoundDone(*round));
    EXPECT_EQ(count->Text(), "8/6");
    EXPECT_FALSE(panel->IsVisible());
    // The gate's blocks are flung and gone, and the way in is open.
    EXPECT_FALSE(Any("Ice Block 0")->ActiveSelf());
    EXPECT_FALSE(cannon->IsControlled());
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Information) << line.text;
}

}  // namespace
