#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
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

// A short stretch of a game sound encoded as Ogg Vorbis: one page of the identification
// header, one of the comment and setup headers (the setup starts at byte 167 and its
// codebooks end in byte 3253), then the audio.
struct VorbisFixture {
    Bytes file;
    Bytes identPage, comments, setup, audioPages;

    VorbisFixture() {
        const auto path = std::filesystem::path(VV_SOURCE_DIR) / "tests" / "data" / "audio" /
                          "ball-thud-opening.ogg";
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (file.size() < 3400) return;
        identPage.assign(file.begin(), file.begin() + 58);
        comments.assign(file.begin() + 99, file.begin() + 167);
        setup.assign(file.begin() + 167, file.begin() + 3381);
        audioPages.assign(file.begin() + 3381, file.end());
    }
};
constexpr std::size_t kSetupStart = 167;
constexpr std::size_t kCodebooksEnd = 3253;

std::uint32_t OggCrc(const Bytes& page) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// The lacing of a packet of `size` bytes; an open packet goes on in the next page.
std::vector<std::uint8_t> Lacing(std::size_t size, bool ends) {
    std::vector<std::uint8_t> lacing(size / 255, 255);
    if (ends) lacing.push_back(static_cast<std::uint8_t>(size % 255));
    return lacing;
}

Bytes OggPage(std::uint8_t type, std::uint32_t sequence, const std::vector<std::uint8_t>& lacing,
              const Bytes& body) {
    Bytes page{'O', 'g', 'g', 'S', 0, type};
    for (int i = 0; i < 8; ++i) page.push_back(0);  // granule position: headers have none
    PutU32(page, 0x5eed);
    PutU32(page, sequence);
    PutU32(page, 0);
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), body.begin(), body.end());
    const std::uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    return page;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The fixture's headers laid out again: the comment packet, then the first `first` bytes of
// the setup in one page, the rest in a second one (flagged as its continuation or not).
Bytes SplitHeaders(const VorbisFixture& f, std::size_t first, std::uint8_t secondType) {
    std::vector<std::uint8_t> lacing = Lacing(f.comments.size(), true);
    const auto open = Lacing(first, false);
    lacing.insert(lacing.end(), open.begin(), open.end());
    const Bytes head(f.setup.begin(), f.setup.begin() + static_cast<std::ptrdiff_t>(first));
    const Bytes rest(f.setup.begin() + static_cast<std::ptrdiff_t>(first), f.setup.end());
    return Join({f.identPage, OggPage(0, 1, lacing, Join({f.comments, head})),
                 OggPage(secondType, 2, Lacing(rest.size(), true), rest), f.audioPages});
}

TEST(OggVorbisFile, DecodesAStreamWhoseHeadersSpanPages) {
    const VorbisFixture f;
    ASSERT_GT(f.file.size(), 3400u) << "fixture missing";
    const auto source = LoadAudioClip(AudioAsset("sfx/ball_thud_1.wav"));
    ASSERT_NE(source, nullptr);
    auto matchesSource = [&](const std::shared_ptr<AudioClip>& clip) {
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->SampleRate(), source->SampleRate());
        EXPECT_EQ(clip->Channels(), 1);
        ASSERT_EQ(clip->Samples().size(), 600u);
        double error = 0.0, power = 0.0;
        for (std::size_t i = 0; i < 600; ++i) {
            const double d = clip->Samples()[i] - source->Samples()[i];
            error += d * d;
            power += source->Samples()[i] * source->Samples()[i];
        }
        EXPECT_LT(std::sqrt(error), 0.35 * std::sqrt(power))
            << "decodes to the sound it was made from";
    };
    {
        LogCapture log;
        matchesSource(DecodeAudioClip(f.file, "thud"));
        EXPECT_TRUE(log.Lines().empty());
    }
    // Setup headers this size are spread over pages by some encoders.
    for (std::size_t first : {255u, 255u * 6, 255u * 12}) {
        SCOPED_TRACE(first);
        LogCapture log;
        matchesSource(DecodeAudioClip(SplitHeaders(f, first, 1), "thud"));
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(OggVorbisFile, DamagedHeadersAreRefusedWithOneLineNamingWhy) {
    const VorbisFixture f;
    ASSERT_GT(f.file.size(), 3400u) << "fixture missing";
    auto refused = [](const Bytes& bytes, const char* why) {
        LogCapture log;
        EXPECT_EQ(DecodeAudioClip(bytes, "thud"), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, why), 1) << log.Lines()[0].text;
        EXPECT_EQ(log.Count(LogLevel::Error, "thud"), 1);
    };
    const char* kCut = "setup header ends partway through its codebooks";

    // Cut short by the end of the file anywhere in the codebooks: the decoder would read the
    // missing bits as zeros and size the codebook it was in from them.
    for (std::size_t cut = kSetupStart + 7; cut <= kCodebooksEnd; ++cut) {
        SCOPED_TRACE(cut);
        refused(Bytes(f.file.begin(), f.file.begin() + static_cast<std::ptrdiff_t>(cut)), kCut);
    }
    // The setup packet ends early with its page and the audio follows.
    for (std::size_t kept : {8u, 9u, 300u, 1300u, 3000u}) {
        SCOPED_TRACE(kept);
        const Bytes setup(f.setup.begin(), f.setup.begin() + static_cast<std::ptrdiff_t>(kept));
        std::vector<std::uint8_t> lacing = Lacing(f.comments.size(), true);
        const auto setupLacing = Lacing(setup.size(), true);
        lacing.insert(lacing.end(), setupLacing.begin(), setupLacing.end());
        refused(Join({f.identPage, OggPage(0, 1, lacing, Join({f.comments, setup})), f.audioPages}),
                kCut);
    }
    // A header page with no segments: the decoder reads it with the previous page's first
    // length and takes whatever follows for a header.
    {
        const Bytes empty = OggPage(0, 1, {}, {});
        const Bytes headers(f.file.begin() + 58, f.file.begin() + 3381);
        refused(Join({f.identPage, empty, headers, f.audioPages}), "header pages holds no packets");
        refused(Join({f.identPage, empty, Bytes(f.file.begin() + 99, f.file.end())}),
                "header pages holds no packets");
    }
    // The setup goes on to a page that does not say it continues a packet.
    refused(SplitHeaders(f, 255u * 6, 0), "not marked as its continuation");
    // Found by fuzzing: a codebook of 18177 dimensions whose header ends just after its lookup
    // type; sized from the zeros read past the end, its power of 2 leaves the int range.
    {
        const auto path = std::filesystem::path(VV_SOURCE_DIR) / "tests" / "data" / "fuzz" /
                          "sound" / "setup-ends-after-lookup-type-of-many-dimensions.ogg";
        std::ifstream in(path, std::ios::binary);
        const Bytes found{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(found.empty());
        refused(found, kCut);
    }
}

TEST(OggVorbisFile, CutAnywhereItGivesAClipOrOneLine) {
    const VorbisFixture f;
    ASSERT_GT(f.file.size(), 3400u) << "fixture missing";
    for (std::size_t cut = 0; cut < f.file.size(); ++cut) {
        SCOPED_TRACE(cut);
        LogCapture log;
        const auto clip = DecodeAudioClip(
            Bytes(f.file.begin(), f.file.begin() + static_cast<std::ptrdiff_t>(cut)), "thud");
        if (clip) {
            EXPECT_TRUE(log.Lines().empty());
            for (float s : clip->Samples()) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error, "thud"), 1);
            EXPECT_EQ(log.Lines().size(), 1u);
        }
    }
}

}  // namespace
}  // namespace engine
