/*
 * Loads the sound data through the real asset database, so a mistake in a JSON file fails here and
 * not in the game. The fixture points the database at the source tree's assets folder. One test
 * walks the effects folder file by file, the other builds the template that carries both audio
 * managers and plays through them. Both also expect an empty log, so data that loads with a
 * complaint still fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/scene_object.h"
#include "game/audio/music_manager.h"
#include "game/audio/sfx_manager.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

// The sound data the game ships with, read from the real assets folder.
class AudioDataTest : public testsupport::WorldTest {
protected:
    AudioDataTest() : WorldTest(WithAudio()) {
        engine::AssetDatabase::Instance().SetRoot(std::filesystem::path(VV_SOURCE_DIR) / "assets");
    }
};

TEST_F(AudioDataTest, EverySoundEffectLoadsWithClipsAndSaneRanges) {
    const auto folder = engine::AssetDatabase::Instance().Resolve("data/sfx");
    int sounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = "data/sfx/" + entry.path().filename().string();
        auto json = engine::AssetDatabase::Instance().ReadJson(file);
        ASSERT_TRUE(json);
        // The managers' template lies in this folder too and is no SFXClip, so files without a
        // type are left out before the typed load.
        if (!json->contains("type")) continue;  // templates
        SCOPED_TRACE(file);
        const SFXClip* sound = engine::AssetDatabase::Instance().Load<SFXClip>(file);
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->clips.empty());
        EXPECT_EQ(sound->audioMixer, "Effects");
        // x is the low end of the volume range and y the high end; a low end of zero could make a
        // play silent.
        EXPECT_GT(sound->volume.x, 0.0f);
        EXPECT_LE(sound->volume.y, 1.0f);
        ++sounds;
    }
    // Without this floor the test would pass on an empty folder, or if the loop skipped each file.
    EXPECT_GE(sounds, 10);
    // The streamed part is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(AudioDataTest, AudioManagersTemplateBuildsAndPlays) {
    const engine::Template* t =
        engine::AssetDatabase::Instance().LoadTemplate("data/sfx/audio_managers.json");
    ASSERT_NE(t, nullptr);
    engine::SceneObject* audio = engine::Instantiate(t);
    ASSERT_NE(audio, nullptr);
    Frame();
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

    SFXManager* sfx = audio->GetComponent<SFXManager>();
    ASSERT_NE(sfx, nullptr);
    ASSERT_EQ(sfx->Sources.size(), 8u);
    for (const auto& s : sfx->Sources) EXPECT_TRUE(s);
    const SFXClip* coin = engine::AssetDatabase::Instance().Load<SFXClip>("data/sfx/coin.json");
    sfx->PlayClip(coin);
    // A fresh manager begins its turn at source 0, so the first sound must be there.
    EXPECT_TRUE(sfx->Sources[0]->IsPlaying());

    MusicManager* music = audio->GetComponent<MusicManager>();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->musicSource);
    EXPECT_FLOAT_EQ(music->musicDefaultVolume, music->musicSource->volume);
    // Levels 1 (tutorial and grass), 2 snow, 3 desert, 4 cemetery, then the cycle again.
    const char* expected[] = {"grass", "snow", "desert", "cemetery", "grass"};
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        // With a track still playing, the clip would change only after a fade-out and the check
        // below would see the previous level's track.
        music->musicSource->Stop();
        music->OnLevelStart(level);
        ASSERT_TRUE(music->musicSource->clip);
        EXPECT_EQ(music->musicSource->clip->Name(), expected[level - 1]);
    }
}

}  // namespace
}  // namespace game
