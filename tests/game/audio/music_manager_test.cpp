/*
 * Drives a MusicManager in a small scene and watches its audio source while simulated time passes.
 * Build loads the scene and fills the track list, OnLevelStart picks a track, and Step moves the
 * fades along so that clip, volume and play state can be read at chosen moments. With
 * audioLerpDuration at 1, fading out and fading in take half a second each, and the step lengths
 * are chosen around that. The on/off switch lives in the settings store, which a manager reads
 * when it starts, so a stored value must be written before Build.
 */
#include "game/audio/music_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::LogLevel;

// Makes 30 * 1000 mono samples at 1000 per second, which is 30 seconds, so no track runs out
// during the steps of a test. The name is what Playing compares.
std::shared_ptr<AudioClip> Track(int number) {
    return std::make_shared<AudioClip>("track" + std::to_string(number), 1000, 1,
                                       std::vector<float>(30 * 1000, 0.1f));
}

class MusicManagerTest : public testsupport::WorldTest {
protected:
    MusicManagerTest() : WorldTest(WithAudio()) {}

    // A started manager with `tracks` tracks (track1...) and a looping source of volume 0.8.
    MusicManager& Build(int tracks, bool withSource = true) {
        // Without withSource the AudioSource is still on the object, but the manager holds no
        // reference to it. The tracks exist only in memory, so they are added after loading and
        // not through the JSON. Take the returned reference anew after each Build, since it
        // belongs to the scene just loaded.
        LoadSceneText(std::string(R"({ "objects": [ { "name": "Music", "components": [
            { "type": "AudioSource", "loop": true, "volume": 0.8, "output": "Music" },
            { "type": "MusicManager", "audioLerpDuration": 1)") +
                      (withSource ? R"(, "musicSource": "#music:AudioSource")" : "") +
                      R"( } ], "id": "music" } ] })");
        auto* music = Find("Music")->GetComponent<MusicManager>();
        for (int i = 1; i <= tracks; ++i) music->levelMusicList.emplace_back(Track(i));
        return *music;
    }
    // Tells which clip is assigned, not whether it sounds, so tests check IsPlaying beside it. The
    // manager must have a music source.
    static std::string Playing(const MusicManager& music) {
        const AudioSource& source = *music.musicSource;
        return source.clip ? source.clip->Name() : "none";
    }
};

TEST_F(MusicManagerTest, LevelNumberChoosesTheTrack) {
    struct Case {
        int tracks, level;
        std::string track;
    };
    const Case cases[] = {
        {8, 1, "track1"}, {8, 8, "track8"}, {8, 9, "track1"}, {8, 0, "track8"},
        {4, 6, "track2"}, {1, 5, "track1"}, {3, -1, "track2"},
    };
    // The index is level - 1 wrapped into the list, also from below. Level 9 of 8 tracks gives 8,
    // which wraps to 0 and track1; level 0 gives -1, which wraps to 7 and track8; level -1 of 3
    // tracks gives -2, which wraps to 1 and track2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tracks << " tracks, level " << c.level);
        MusicManager& music = Build(c.tracks);
        music.OnLevelStart(c.level);
        // Nothing was playing, so the track starts at once and fades in.
        EXPECT_EQ(Playing(music), c.track);
        EXPECT_TRUE(music.musicSource->IsPlaying());
        // The fade-in lasts 0.5 s, so 0.6 s is past its end.
        Step(0.6f);
        EXPECT_FLOAT_EQ(music.musicSource->volume, 0.8f);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "level -1"), 1);
}

TEST_F(MusicManagerTest, LevelStartFadesTheOldTrackOutAndTheNewOneIn) {
    MusicManager& music = Build(3);
    music.OnLevelStart(1);
    Step(1.0f);
    ASSERT_EQ(Playing(music), "track1");
    ASSERT_FLOAT_EQ(music.musicSource->volume, 0.8f);

    music.OnLevelStart(2);
    // Halfway through the 0.5 s fade-out, so the volume is 0.8 * 0.5 = 0.4 and the old track is
    // still the one assigned.
    Step(0.25f);
    EXPECT_EQ(Playing(music), "track1");
    EXPECT_NEAR(music.musicSource->volume, 0.4f, 0.02f);
    // Now 0.55 s after the level start: the swap came at 0.5 s and the new track is 0.05 s into
    // its fade-in, so the volume is 0.8 * 0.05 / 0.5 = 0.08.
    Step(0.3f);
    EXPECT_EQ(Playing(music), "track2");
    EXPECT_TRUE(music.musicSource->IsPlaying());
    EXPECT_LT(music.musicSource->Time(), 0.1);
    EXPECT_NEAR(music.musicSource->volume, 0.08f, 0.03f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(music.musicSource->volume, 0.8f);  // exactly the authored volume at the end
}

TEST_F(MusicManagerTest, SwitchIsStoredOnlyWhenToggled) {
    MusicManager& music = Build(2);
    EXPECT_TRUE(music.isOn);
    EXPECT_FALSE(engine::Store::HasKey(SaveKeys::MusicState));  // fresh install
    music.OnLevelStart(1);
    Step(1.0f);

    music.ToggleMusic();
    EXPECT_FALSE(music.isOn);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Store::GetInt(SaveKeys::MusicState, -1), 0);
    EXPECT_FALSE(music.musicSource->IsPlaying());

    // Off at a level start: no fade, the source keeps its track.
    music.OnLevelStart(2);
    Step(1.5f);
    EXPECT_EQ(Playing(music), "track1");
    EXPECT_FALSE(music.musicSource->IsPlaying());

    music.ToggleMusic();
    EXPECT_EQ(engine::Store::GetInt(SaveKeys::MusicState, -1), 1);
    EXPECT_TRUE(music.musicSource->IsPlaying());
    EXPECT_EQ(Playing(music), "track1");

    // A stored "off" is read at start.
    engine::Store::SetInt(SaveKeys::MusicState, 0);
    MusicManager& again = Build(2);
    EXPECT_FALSE(again.isOn);
    again.OnLevelStart(1);
    EXPECT_FALSE(again.musicSource->IsPlaying());
}

TEST_F(MusicManagerTest, SwitchingOffDuringAFadeLeavesTheNewTrackWaiting) {
    MusicManager& music = Build(2);
    music.OnLevelStart(1);
    Step(1.0f);
    music.OnLevelStart(2);
    // The switch goes off at 0.25 s, while track1 is still fading out. The change to track2 must
    // be completed all the same, or switching on again would bring back the last level's music.
    Step(0.25f);
    music.ToggleMusic();
    Step(1.5f);
    EXPECT_FALSE(music.musicSource->IsPlaying());
    EXPECT_EQ(Playing(music), "track2");
    music.ToggleMusic();
    EXPECT_TRUE(music.musicSource->IsPlaying());
    EXPECT_EQ(Playing(music), "track2");
}

TEST_F(MusicManagerTest, MissingTracksOrSourceAreOneWarningEach) {
    struct Case {
        const char* name;
        int tracks;
        bool source;
        const char* warning;
    };
    const Case cases[] = {
        {"no tracks", 0, true, "has no level music"},
        {"no source", 2, false, "has no music source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before Build, because the manager without a source already warns when it starts.
        log.Clear();
        MusicManager& music = Build(c.tracks, c.source);
        music.OnLevelStart(1);
        // Long enough for a whole fade, so one that ran on without a source or a track would have
        // had time to log an error.
        Step(1.5f);
        EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), c.source ? 1 : 2);  // + start
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

}  // namespace
}  // namespace game
