/*
 * Plays sounds through an SFXManager and checks which source took them and with what settings. The
 * manager hands its sources out in turn: curAS is the index of the next one, and it moves on with
 * a play and wraps at the end of the list. Build writes a scene with the wanted number of sources,
 * while Tone and Sound make clips and sound data in memory. The mute state is read from the
 * settings store at start, so tests prepare the store before Build. The first manager to start
 * stays the shared Instance, which is why tests that build twice destroy the old one in between.
 */
#include "game/audio/sfx_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/core/scene_object.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::LogLevel;

// One channel at 8000 frames per second, so the default of one second is 8000 samples. A fraction
// of a frame is cut off.
std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds = 1.0) {
    const auto frames = static_cast<size_t>(seconds * 8000);
    return std::make_shared<AudioClip>(name, 8000, 1, std::vector<float>(frames, 0.1f));
}

class SFXManagerTest : public testsupport::WorldTest {
protected:
    SFXManagerTest() : WorldTest(WithAudio()) {}

    // A manager on "SFX" with `count` sources on its children, started as a scene would.
    SFXManager& Build(int count, const std::string& managerFields = "") {
        // For a count of 2, sources becomes "#s0:AudioSource", "#s1:AudioSource" and children
        // holds the objects s0 and s1. The ids must agree in both strings, or the references would
        // not resolve.
        std::string sources, children;
        for (int i = 0; i < count; ++i) {
            const std::string id = "s" + std::to_string(i);
            // The comma goes before each element but the first, as JSON allows none after the
            // last.
            sources += (i ? ", \"#" : "\"#") + id + ":AudioSource\"";
            children += std::string(i ? ", " : "") + "{ \"id\": \"" + id + "\", \"name\": \"" + id +
                        "\", \"components\": [ { \"type\": \"AudioSource\" } ] }";
        }
        // managerFields lands right behind the Sources array inside the manager's object, so text
        // passed there has to begin with a comma.
        LoadSceneText("{ \"objects\": [ { \"name\": \"SFX\", \"components\": [ { \"type\": "
                      "\"SFXManager\", \"Sources\": [" + sources + "]" + managerFields +
                      " } ], \"children\": [" + children + "] } ] }");
        SFXManager* manager = SFXManager::Instance.Get();
        // The fatal ASSERT form returns without a value, so it cannot be used in a function that
        // returns a reference.
        EXPECT_NE(manager, nullptr);
        return *manager;
    }

    // The default ranges have equal ends, so volume and pitch come out as exactly 1 unless a test
    // asks for a spread.
    static SFXClip Sound(std::vector<std::shared_ptr<AudioClip>> clips,
                         engine::vec2 volume = {1, 1}, engine::vec2 pitch = {1, 1},
                         std::string group = "") {
        SFXClip s;
        for (auto& c : clips) s.clips.emplace_back(c);
        s.volume = volume;
        s.pitch = pitch;
        s.audioMixer = std::move(group);
        return s;
    }
};

TEST_F(SFXManagerTest, SourcesAreHandedOutInTurnAndTheExtraSoundCutsTheOldest) {
    SFXManager& sfx = Build(3);
    const char* names[] = {"a", "b", "c", "d", "e"};
    struct Expect {
        int source;    // where the sound plays
        int nextCurAS;
    };
    // With three sources the turn after play i is (i + 1) % 3. The fourth sound, i = 3, therefore
    // lands on source 0 and cuts "a", and the fifth cuts "b" on source 1.
    const Expect expected[] = {{0, 1}, {1, 2}, {2, 0}, {0, 1}, {1, 2}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        if (i == 3) Step(0.5f);  // the first three play on together for a while
        const SFXClip sound = Sound({Tone(names[i])});
        sfx.PlayClip(&sound);
        AudioSource& source = *sfx.Sources[static_cast<size_t>(expected[i].source)];
        EXPECT_EQ(source.clip->Name(), names[i]);
        EXPECT_TRUE(source.IsPlaying());
        // A time of zero shows that the source began the new clip from its start and did not carry
        // on from the position of the cut one.
        EXPECT_DOUBLE_EQ(source.Time(), 0.0);
        EXPECT_EQ(sfx.curAS, expected[i].nextCurAS);
    }
    // The third sound was neither cut nor restarted.
    EXPECT_EQ(sfx.Sources[2]->clip->Name(), "c");
    // Only "c" has been through the half second step since it began. The tones last 1 s, so it is
    // still sounding.
    EXPECT_NEAR(sfx.Sources[2]->Time(), 0.5, 0.02);
    // Five sounds were started on three sources; the two that were cut must not keep a voice in
    // the mixer.
    EXPECT_EQ(engine::AudioSystem::Instance()->Mixer().ActiveVoiceCount(), 3);

    // A bare clip takes the next source and leaves its pitch and group as they were.
    sfx.Sources[2]->pitch = 1.5f;
    sfx.Sources[2]->output = "Music";
    sfx.PlayClip(Tone("f"), 0.3f);
    EXPECT_EQ(sfx.Sources[2]->clip->Name(), "f");
    EXPECT_FLOAT_EQ(sfx.Sources[2]->volume, 0.3f);
    EXPECT_FLOAT_EQ(sfx.Sources[2]->pitch, 1.5f);
    EXPECT_EQ(sfx.Sources[2]->output, "Music");
    // The bare clip used source 2, the last one, so the turn wraps to 0.
    EXPECT_EQ(sfx.curAS, 0);
}

TEST_F(SFXManagerTest, EachPlayDrawsVolumePitchAndClipFromTheSound) {
    SFXManager& sfx = Build(4);
    struct Case {
        engine::vec2 volume, pitch;
        std::string group;
        int clipCount;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {1.0f, 1.0f}, "", 1},
        {{0.2f, 0.6f}, {0.8f, 1.25f}, "Effects", 3},
    };
    // The first case has a range of no width and a single clip, so its result is fixed. The second
    // has real ranges and three clips to choose from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        std::vector<std::shared_ptr<AudioClip>> clips;
        for (int i = 0; i < c.clipCount; ++i) clips.push_back(Tone("clip" + std::to_string(i)));
        const SFXClip sound = Sound(clips, c.volume, c.pitch, c.group);
        std::set<std::string> picked;
        // If the three clips are drawn evenly, the chance that a given one is missed in 40 plays
        // is (2/3)^40, under one in ten million.
        for (int i = 0; i < 40; ++i) {
            // Taken before the call, because PlayClip moves curAS on to the next source.
            AudioSource& source = *sfx.Sources[static_cast<size_t>(sfx.curAS)];
            sfx.PlayClip(&sound);
            EXPECT_GE(source.volume, c.volume.x);
            EXPECT_LE(source.volume, c.volume.y);
            EXPECT_GE(source.pitch, c.pitch.x);
            EXPECT_LE(source.pitch, c.pitch.y);
            EXPECT_EQ(source.output, c.group);
            picked.insert(source.clip->Name());
        }
        EXPECT_EQ(static_cast<int>(picked.size()), c.clipCount);  // every candidate gets a turn
    }
}

TEST_F(SFXManagerTest, MutingIsStoredAtStartAndOnEveryChange) {
    struct Case {
        std::optional<int> stored;
        bool mutedAtStart;
    };
    // A missing key or a stored 1 means sound on; the other stored values here, 0 and the odd 7,
    // mean muted.
    const Case cases[] = {{std::nullopt, false}, {1, false}, {0, true}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "fresh install");
        engine::Store::DeleteAll();
        if (c.stored) engine::Store::SetInt(SaveKeys::SFXState, *c.stored);
        SFXManager& sfx = Build(2);
        EXPECT_EQ(sfx.IsMuted(), c.mutedAtStart);
        // Start writes the state back in plain form: a missing key becomes 1 and a 7 becomes 0.
        EXPECT_EQ(engine::Store::GetInt(SaveKeys::SFXState, -1), c.mutedAtStart ? 0 : 1);
        for (auto& s : sfx.Sources) EXPECT_EQ(s->mute, c.mutedAtStart);

        std::vector<bool> raised;
        sfx.OnSFXStateChanged.AddListener([&](bool muted) { raised.push_back(muted); });
        sfx.ToggleSFX();
        sfx.SetMute(true);
        // The event is raised on each call, not only on a real change. From unmuted the toggle
        // gives true and SetMute(true) gives true again; from muted the toggle gives false first.
        EXPECT_EQ(raised, (std::vector<bool>{!c.mutedAtStart, true}));
        EXPECT_EQ(engine::Store::GetInt(SaveKeys::SFXState, -1), 0);
        for (auto& s : sfx.Sources) EXPECT_TRUE(s->mute);

        // Muted: nothing plays and the turn does not move.
        const int turn = sfx.curAS;
        const SFXClip sound = Sound({Tone("x")});
        sfx.PlayClip(&sound);
        sfx.PlayClip(Tone("y"), 1.0f);
        EXPECT_EQ(sfx.curAS, turn);
        for (auto& s : sfx.Sources) EXPECT_FALSE(s->IsPlaying());
        // The next Build needs the place of the shared manager to be free. The listener also
        // refers to this round's local vector, so the manager has to go before that does.
        World().DestroyImmediate(Find("SFX"));
    }
}

TEST_F(SFXManagerTest, MissingSourcesOrClipsPlayNothingWithOneWarning) {
    {
        SFXManager& sfx = Build(0);
        const SFXClip sound = Sound({Tone("x")});
        for (int i = 0; i < 3; ++i) {
            sfx.PlayClip(&sound);
            sfx.PlayClip(Tone("y"), 1.0f);
        }
        EXPECT_EQ(sfx.curAS, 0);
        // Six plays were asked for, three of each kind, and the warning is still given just once.
        EXPECT_EQ(log.Count(LogLevel::Warning, "has no audio sources"), 1);
        World().DestroyImmediate(Find("SFX"));
    }
    log.Clear();
    SFXManager& sfx = Build(2);
    const SFXClip empty = Sound({});
    // Three ways to ask for nothing: no sound at all, a sound without clips and an empty clip
    // reference. They are ignored without a warning and must not use up a turn.
    sfx.PlayClip(nullptr);
    sfx.PlayClip(&empty);
    sfx.PlayClip(engine::AudioClipRef(), 1.0f);
    EXPECT_EQ(sfx.curAS, 0);
    EXPECT_TRUE(log.Lines().empty());

    // A source that has gone is skipped with one warning; the turn moves past it.
    World().DestroyImmediate(&sfx.Sources[0]->sceneObject);
    const SFXClip sound = Sound({Tone("x")});
    sfx.PlayClip(&sound);
    sfx.PlayClip(&sound);
    sfx.PlayClip(&sound);
    EXPECT_EQ(log.Count(LogLevel::Warning, "is missing"), 1);
    EXPECT_TRUE(sfx.Sources[1]->IsPlaying());
    // Each of the three calls finds source 0 gone, goes on to source 1 within the same call and
    // wraps the turn back to 0. Had a call given up at the missing source, the turn would end at
    // 1.
    EXPECT_EQ(sfx.curAS, 0);
}

TEST_F(SFXManagerTest, FirstManagerStaysAndCanBeKeptAcrossLevels) {
    LoadSceneText(R"({ "objects": [ { "name": "Holder", "children": [
        { "name": "SFX",
          "components": [ { "type": "SFXManager", "keepAcrossLevels": true } ] } ] } ] })");
    SFXManager* first = SFXManager::Instance.Get();
    ASSERT_NE(first, nullptr);
    // Being kept takes the object away from its parent, so the fate of "Holder" no longer matters
    // to it.
    EXPECT_EQ(first->sceneObject.Parent(), nullptr);
    EXPECT_EQ(first->sceneObject.GetScene(), &World().KeptScene());

    // The first manager wrote its state when it started. With the store wiped now, a key found
    // later could only come from the second manager.
    engine::Store::DeleteAll();
    LoadSceneText(R"({ "objects": [
        { "name": "Second", "components": [ { "type": "SFXManager" } ] } ] })", "second.json");
    Frame();
    EXPECT_EQ(SFXManager::Instance.Get(), first);
    EXPECT_EQ(Find("Second"), nullptr);
    EXPECT_FALSE(engine::Store::HasKey(SaveKeys::SFXState));  // the newcomer never started
}

TEST_F(SFXManagerTest, SoundDataIsPutRightOnLoad) {
    // A real wav file is copied into the test's own assets folder, so one of the two clips can be
    // loaded while the other is missing.
    const auto wav = std::filesystem::path(VV_SOURCE_DIR) / "assets/audio/sfx/coin_1.wav";
    std::filesystem::create_directories(assetsDir / "audio");
    std::filesystem::copy_file(wav, assetsDir / "audio/coin.wav");
    WriteAsset("data/sfx/odd.json", R"({ "type": "SFXClip",
        "clips": ["audio/coin.wav", "audio/gone.wav"], "volume": [0.9, 0.3], "pitch": [-1, 2] })");
    const SFXClip* sound = engine::AssetDatabase::Instance().Load<SFXClip>("data/sfx/odd.json");
    ASSERT_NE(sound, nullptr);
    // The missing file costs only its own entry; the sound still loads with the clip that is left.
    ASSERT_EQ(sound->clips.size(), 1u);
    EXPECT_EQ(sound->clips[0]->Name(), "coin");
    // The ends of the range were given the wrong way round and are swapped, so x is again the
    // smaller one.
    EXPECT_EQ(sound->volume, engine::vec2(0.3f, 0.9f));
    // A pitch of -1 is raised to the mixer's lowest pitch, while the valid upper end stays at 2.
    EXPECT_EQ(sound->pitch, engine::vec2(engine::AudioMixer::kMinPitch, 2.0f));
    EXPECT_EQ(log.Count(LogLevel::Error, "audio/gone.wav"), 1);
    // Two values were corrected and two warnings name the data file; the missing clip is reported
    // as an error instead.
    EXPECT_EQ(log.Count(LogLevel::Warning, "odd.json"), 2);
}

}  // namespace
}  // namespace game
