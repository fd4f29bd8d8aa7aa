// The travel corners of the shipped levels, played by hand: the desert's dinosaur breaks the
// boulders closing its fossil field for good, and the graveyard's mine cart carries the player
// round its loop and back, rumbling while it rolls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/inventory/inventory.h"
#include "game/mounts/dino_controller.h"
#include "game/mounts/dino_mount.h"
#include "game/player/input_manager.h"
#include "game/player/on_screen_stick.h"
#include "game/player/rigid_player_controller.h"
#include "game/resources/resource_object.h"
#include "game/travel/cart_track_follower.h"
#include "tests/support/find_any.h"
#include "tests/support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::vec3;

// Runs the shipped levels from a throwaway asset folder with the frame clock stepped by hand. Load
// must come first in a test, because it sets the player that PlayerAt and the tests use.
class TravelLevelsTest : public testsupport::WorldTest {
protected:
    static engine::HostOptions Options() {
        engine::HostOptions o = Bare();
        // Bare switches off rendering, UI, input and audio; the UI and audio come back on here,
        // since the tests steer through the joystick and ask whether the cart's sound is playing.
        o.ui = o.audio = true;
        return o;
    }
    TravelLevelsTest() : WorldTest(Options()) {
        const fs::path real = fs::path(VV_SOURCE_DIR) / "assets";
        // Links rather than copies, so the tests read the shipped files themselves.
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"})
            fs::create_directory_symlink(real / dir, assetsDir / dir);
        fs::copy_file(real / "project.json", assetsDir / "project.json");
        // Reads project.json through the asset folder, so the copy above has to exist by now.
        UseProjectSettings();
    }
    ~TravelLevelsTest() override {
        std::error_code ec;
        // Removes each link and leaves the folder behind it alone. This runs before the base
        // destructor, which deletes the rest of the temporary folder.
        for (const char* dir : {"templates", "data", "audio", "sprites", "fonts", "scenes"}) fs::remove(assetsDir / dir, ec);
    }

    void Load(const std::string& scene) {
        engine::Instantiate(engine::AssetDatabase::Instance().LoadTemplate("GlobalManager"));
        scenes->LoadSceneFile(scene);
        // The player is looked up after one frame of the loaded scene; the half second further
        // down lets the level settle before a test moves anything.
        Frame();
        player = game::RigidPlayerController::Instance.Get();
        ASSERT_NE(player, nullptr);
        Step(0.5f);
    }
    engine::SceneObject* Any(const std::string& name) {
        engine::SceneObject* o = testsupport::FindAny(World(), name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Finds the resource by its id among the inventory's entries. The result is -1 when there is
    // no such entry, which keeps "never listed" apart from an amount of 0.
    int Held(const std::string& id) {
        auto* inv = game::Inventory::Instance.Get();
        for (const auto& e : inv->resources)
            if (e.GetResource()->Id() == id) return inv->GetResourceAmount(e.GetResource());
        return -1;
    }
    // The stick, as a finger would hold it: the level's input reads it.
    void Stick(engine::vec2 v) { game::InputManager::Instance->joystick->input = v; }
    vec3 PlayerAt() const { return player->transform.Position(); }

    game::RigidPlayerController* player = nullptr;
};

TEST_F(TravelLevelsTest, TheDinosaurBreaksTheBouldersClosingTheFossilFieldForGood) {
    Load("scenes/desert.json");
    auto* west = Any("Gap Boulder West")->GetComponent<game::ResourceObject>();
    auto* east = Any("Gap Boulder East")->GetComponent<game::ResourceObject>();
    auto* mount = Any("Dinosaur")->GetComponent<game::DinoMount>();
    ASSERT_TRUE(west && east && mount);
    // Walking into the gap, the player is stopped by the boulders.
    player->transform.SetPosition(Any("Gap Boulder West")->transform.Position() + vec3(1.25f, 1.1f, -4));
    Step(0.3f);
    Stick({0, 1});
    Step(3);
    EXPECT_LT(PlayerAt().z, 25.8f);
    Stick({0, 0});

    // Ridden from its pen toward the gap, the dinosaur's horn takes them.
    player->transform.SetPosition(mount->mountTriggerGO->transform.Position() + vec3(0, 1.1f, 0));
    Step(0.5f);
    ASSERT_TRUE(mount->IsRidden());
    auto* dino = mount->dino.Get();
    // Midpoint between the boulders, taken once while both still stand and reused after they are
    // broken.
    const vec3 gap = (Any("Gap Boulder West")->transform.Position() + Any("Gap Boulder East")->transform.Position()) * 0.5f;
    // At most 20 simulated seconds, steering afresh every 0.1 s, and ending early once both
    // boulders are depleted.
    for (float t = 0; t < 20 && !(west->IsDepleted() && east->IsDepleted()); t += 0.1f) {
        // Aims 3 units beyond the gap, so the dinosaur keeps pushing through the boulders instead
        // of stopping at them.
        vec3 to = gap + vec3(0, 0, 3) - dino->transform.Position();
        to.y = 0;
        // Scales the offset to a full push of length 1: an offset of (3, 4) has length 5 and gives
        // (0.6, 0.8). Within half a unit the stick is centred, which also avoids dividing by zero.
        Stick(glm::length(to) > 0.5f ? engine::vec2(to.x, to.z) / glm::length(to) : engine::vec2(0));
        Step(0.1f);
    }
    EXPECT_TRUE(west->IsDepleted());
    EXPECT_TRUE(east->IsDepleted());
    EXPECT_EQ(Held("Stone"), 6);
    // They never grow back, so the way through stays open.
    Stick({0, 0});
    Step(30);
    EXPECT_TRUE(west->IsDepleted());
    EXPECT_TRUE(east->IsDepleted());
    // The way is tried again on foot, so the ride has to end before the player is moved.
    mount->Dismount();
    ASSERT_FALSE(mount->IsRidden());
    player->transform.SetPosition(gap + vec3(0, 1.1f, -4));
    Step(0.3f);
    Stick({0, 1});
    Step(2.5f);
    // Starting 4 units short of the gap, the player must have covered more than 6 to pass this.
    EXPECT_GT(PlayerAt().z, gap.z + 2);
}

TEST_F(TravelLevelsTest, TheGraveyardCartCarriesThePlayerRoundTheLoopAndBack) {
    Load("scenes/cemetery.json");
    engine::SceneObject* cart = Any("Mine Cart");
    auto* track = Any("Cart Track")->GetComponent<game::CartTrackFollower>();
    ASSERT_TRUE(cart && track);
    auto* rumble = cart->GetComponent<engine::AudioSource>();
    // A copy of the starting position, so it stays put while the cart moves and serves as the
    // reference for the whole trip.
    const vec3 dock = cart->transform.Position();
    // In by the open back, into the middle of the cart.
    player->transform.SetPosition(dock - cart->transform.Forward() * 1.6f + vec3(0, 1.35f, 0));
    Step(0.3f);
    player->transform.SetPosition(dock + vec3(0, 1.35f, 0));
    Step(0.5f);
    ASSERT_TRUE(track->IsRiding());
    Step(4);
    EXPECT_GT(glm::distance(cart->transform.Position(), dock), 8.0f);
    // The player is compared with the cart's present position, not the dock, which shows that the
    // ride carries them along.
    EXPECT_LT(glm::distance(PlayerAt(), cart->transform.Position() + vec3(0, 1.35f, 0)), 1.0f);
    EXPECT_TRUE(rumble->IsPlaying());
    // Waits in half-second steps for the ride to end, for 30 seconds at most; the check below then
    // tells an ended ride from a timeout.
    for (float t = 0; t < 30 && track->IsRiding(); t += 0.5f) Step(0.5f);
    EXPECT_FALSE(track->IsRiding());
    EXPECT_NEAR(glm::distance(cart->transform.Position(), dock), 0, 1e-3f);
    EXPECT_LT(glm::distance(PlayerAt(), dock + vec3(0, 1.35f, 0)), 1.0f);
    // Gives the sound two seconds after the ride to fall silent.
    Step(2);
    EXPECT_FALSE(rumble->IsPlaying());
}

}  // namespace
