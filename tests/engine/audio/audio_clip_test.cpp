#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "engine/core/log.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutChunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t declared) {
    b.insert(b.end(), id, id + 4);
    PutU32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}
void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutChunk(b, id, body, static_cast<std::uint32_t>(body.size()));
}
Bytes Fmt(int tag, int channels, int rate, int bits) {
    Bytes f;
    PutU16(f, static_cast<unsigned>(tag));
    PutU16(f, static_cast<unsigned>(channels));
    PutU32(f, static_cast<std::uint32_t>(rate));
    PutU32(f, static_cast<std::uint32_t>(rate * channels * bits / 8));
    PutU16(f, static_cast<unsigned>(channels * bits / 8));
    PutU16(f, static_cast<unsigned>(bits));
    return f;
}
Bytes Riff(const Bytes& chunks) {
    Bytes b{'R', 'I', 'F', 'F'};
    PutU32(b, static_cast<std::uint32_t>(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes EncodeSamples(const std::vector<float>& samples, int tag, int bits) {
    Bytes d;
    for (float s : samples) {
        if (tag == 3) {
            std::uint32_t u;
            std::memcpy(&u, &s, 4);
            PutU32(d, u);
        } else if (bits == 8) {
            d.push_back(static_cast<std::uint8_t>(std::lround(s * 127.0f) + 128));
        } else if (bits == 16) {
            PutU16(d, static_cast<unsigned>(static_cast<std::uint16_t>(std::lround(s * 32767.0f))));
        } else {  // 24
            const auto v = static_cast<std::uint32_t>(std::lround(s * 8388607.0));
            for (int i = 0; i < 3; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    return d;
}

class WavFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vv_wav_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir;
};

struct RoundTripCase {
    const char* label;
    int tag, channels, rate, bits;
    float tolerance;
};

TEST_F(WavFileTest, RoundTripsEveryFormatPastUnknownChunks) {
    const RoundTripCase cases[] = {
        {"pcm16_mono", 1, 1, 22050, 16, 1.0f / 16000},
        {"float_stereo", 3, 2, 48000, 32, 0.0f},
        {"pcm8_mono", 1, 1, 11025, 8, 1.0f / 60},
        {"pcm24_stereo", 1, 2, 44100, 24, 1.0f / 4000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> samples;
        for (int i = 0; i < 301 * c.channels; ++i)
            samples.push_back(0.9f * std::sin(0.05f * static_cast<float>(i)) *
                              (i % c.channels ? -1.0f : 1.0f));
        samples.front() = -1.0f;
        // An odd-sized chunk before fmt and a list chunk between fmt and data must be skipped,
        // including the pad byte after the odd one.
        Bytes chunks;
        PutChunk(chunks, "junk", Bytes{1, 2, 3});
        PutChunk(chunks, "fmt ", Fmt(c.tag, c.channels, c.rate, c.bits));
        PutChunk(chunks, "LIST", Bytes(10, 'x'));
        PutChunk(chunks, "data", EncodeSamples(samples, c.tag, c.bits));

        LogCapture log;
        auto clip = LoadAudioClip(Write(std::string(c.label) + ".wav", Riff(chunks)));
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(clip->Name(), c.label);
        EXPECT_EQ(clip->SampleRate(), c.rate);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->FrameCount(), 301);
        EXPECT_DOUBLE_EQ(clip->LengthSeconds(), 301.0 / c.rate);
        ASSERT_EQ(clip->Samples().size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(clip->Samples()[i], samples[i], c.tolerance + 1e-6f) << "sample " << i;
    }
}

TEST_F(WavFileTest, DamagedFilesLogOneErrorNamingTheFile) {
    const Bytes pcm = EncodeSamples(std::vector<float>(64, 0.25f), 1, 16);
    auto withChunks = [](auto build) {
        Bytes chunks;
        build(chunks);
        return Riff(chunks);
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"data_past_end.wav", withChunks([&](Bytes& b) {
             PutChunk(b, "fmt ", Fmt(1, 1, 22050, 16));
             PutChunk(b, "data", pcm, 0x7ffffff0u);
         })},
        {"fmt_past_end.wav", withChunks([&](Bytes& b) { PutChunk(b, "fmt ", Fmt(1, 1, 22050, 16), 4000); })},
        {"zero_channels.wav", withChunks([&](Bytes& b) {
             PutChunk(b, "fmt ", Fmt(1, 0, 22050, 16));
             PutChunk(b, "data", pcm);
         })},
        {"zero_rate.wav", withChunks([&](Bytes& b) {
             PutChunk(b, "fmt ", Fmt(1, 1, 0, 16));
             PutChunk(b, "data", pcm);
         })},
        {"twelve_bits.wav", withChunks([&](Bytes& b) {
             PutChunk(b, "fmt ", Fmt(1, 1, 22050, 12));
             PutChunk(b, "data", pcm);
         })},
        {"short_fmt.wav", withChunks([&](Bytes& b) {
             PutChunk(b, "fmt ", Bytes{1, 0, 1, 0});
             PutChunk(b, "data", pcm);
         })},
        {"no_data.wav", withChunks([&](Bytes& b) { PutChunk(b, "fmt ", Fmt(1, 1, 22050, 16)); })},
        {"no_fmt.wav", withChunks([&](Bytes& b) { PutChunk(b, "data", pcm); })},
        {"header_only.wav", Bytes{'R', 'I', 'F', 'F', 0, 0}},
        {"not_audio.wav", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"empty.wav", Bytes{}},
        {"broken.ogg", Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(LoadAudioClip(Write(c.name, c.bytes)), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, c.name), 1);
    }
    LogCapture log;
    EXPECT_EQ(LoadAudioClip(dir / "missing.wav"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "missing.wav"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(WavFileTest, RandomlyCorruptedFilesNeverCrash) {
    Bytes chunks;
    PutChunk(chunks, "fmt ", Fmt(1, 2, 22050, 16));
    PutChunk(chunks, "data", EncodeSamples(std::vector<float>(200, 0.5f), 1, 16));
    const Bytes good = Riff(chunks);
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Bytes bad = good;
        for (int flips = 0; flips < 4; ++flips)
            bad[12 + random() % (bad.size() - 12)] = static_cast<std::uint8_t>(random());
        bad.resize(12 + random() % (bad.size() - 11));
        LogCapture log;
        auto clip = DecodeAudioClip(bad, "fuzz");
        if (clip) {
            EXPECT_GE(clip->Channels(), 1);
            for (float s : clip->Samples()) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error, "fuzz"), 1);
        }
    }
}

std::filesystem::path AudioAsset(const std::string& relative) {
    return std::filesystem::path(VV_SOURCE_DIR) / "assets" / "audio" / relative;
}

TEST(AudioAssets, GeneratedEffectsLoadAsShortMonoClips) {
    struct Case {
        const char* file;
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"sfx/vacuum_suck.wav", 0.3, 0.5},   {"sfx/vacuum_spit.wav", 0.05, 0.4},
        {"sfx/footstep_1.wav", 0.05, 0.3},   {"sfx/footstep_2.wav", 0.05, 0.3},
        {"sfx/footstep_3.wav", 0.05, 0.3},   {"sfx/coin_1.wav", 0.1, 0.6},
        {"sfx/coin_2.wav", 0.1, 0.6},        {"sfx/ui_click_1.wav", 0.01, 0.15},
        {"sfx/ui_click_2.wav", 0.01, 0.15},  {"sfx/splash_1.wav", 0.2, 1.0},
        {"sfx/splash_2.wav", 0.2, 1.0},      {"sfx/win_jingle.wav", 1.0, 3.5},
        {"sfx/level_alert.wav", 0.2, 1.2},   {"sfx/upgrade_fanfare.wav", 0.8, 2.5},
        {"sfx/chest_open.wav", 0.3, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        auto clip = LoadAudioClip(AudioAsset(c.file));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->SampleRate(), 22050);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GE(clip->LengthSeconds(), c.minSeconds);
        EXPECT_LE(clip->LengthSeconds(), c.maxSeconds);
        float peak = 0.0f;
        for (float s : clip->Samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << "audible";
        EXPECT_LT(peak, 0.99f) << "not clipped";
    }
}

TEST(AudioAssets, MusicLoopsHaveWholeBarsAndNoSeam) {
    struct Case {
        const char* file;
        double seconds;  // 8 bars of 4/4
    };
    const Case cases[] = {
        {"music/grass.wav", 8 * 4 * 60.0 / 120.0},
        {"music/snow.wav", 8 * 4 * 60.0 / 100.0},
        {"music/desert.wav", 8 * 4 * 60.0 / 90.0},
        {"music/cemetery.wav", 8 * 4 * 60.0 / 96.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = LoadAudioClip(AudioAsset(c.file));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_NEAR(clip->LengthSeconds(), c.seconds, 1.0 / clip->SampleRate());
        // Looping joins the last sample to the first: that step must look like any other.
        const auto& s = clip->Samples();
        std::vector<float> steps;
        for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const float typicalLarge = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(s.front() - s.back()), typicalLarge);
    }
}

}  // namespace
}  // namespace engine
