#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "engine/core/log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

// The decoder's allocations while one stream opens and decodes (stb_vorbis_decoder.c). A
// damaged header can stop it with tables half built and never freed, or declare tables of
// millions of entries in a few bytes; the loader frees what is left and refuses more than
// any real stream needs (its tables take a few hundred kilobytes).
struct VorbisAllocations {
    std::unordered_set<void*> live;
    std::size_t total = 0;
};
thread_local VorbisAllocations* vorbisAllocations = nullptr;
constexpr std::size_t kMaxVorbisBytes = 4u * 1024u * 1024u;

}  // namespace
}  // namespace engine

extern "C" void* VvVorbisAllocate(std::size_t size) {
    engine::VorbisAllocations* track = engine::vorbisAllocations;
    if (size == 0 || (track && size > engine::kMaxVorbisBytes - track->total)) return nullptr;
    void* block = std::malloc(size);
    if (block && track) {
        track->live.insert(block);
        track->total += size;
    }
    return block;
}

extern "C" void VvVorbisRelease(void* block) {
    engine::VorbisAllocations* track = engine::vorbisAllocations;
    // After a failed allocation the decoder frees list slots it never filled: only blocks it
    // was given are let go.
    if (track && track->live.erase(block) == 0) return;
    std::free(block);
}

namespace engine {

namespace {

// Anything bigger than this is not a game sound; refusing it keeps a damaged size field from
// asking for gigabytes.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;
constexpr int kMaxSampleRate = 384000;

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::shared_ptr<AudioClip> Fail(const std::string& shown, std::string_view reason) {
    Log::Error("Audio clip '" + shown + "' cannot be loaded: " + std::string(reason));
    return nullptr;
}

struct WavFormat {
    int tag = 0;  // 1 integer PCM, 3 IEEE float
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
};

// Returns an explanation when the format is not one we decode.
std::optional<std::string> ReadWavFormat(std::span<const std::uint8_t> chunk, WavFormat& out) {
    if (chunk.size() < 16) return "fmt chunk is shorter than 16 bytes";
    const std::uint8_t* p = chunk.data();
    out.tag = ReadU16(p);
    out.channels = ReadU16(p + 2);
    out.sampleRate = static_cast<int>(std::min<std::uint32_t>(ReadU32(p + 4), 0x7fffffff));
    out.blockAlign = ReadU16(p + 12);
    out.bitsPerSample = ReadU16(p + 14);
    if (out.tag == 0xFFFE) {  // extensible: the real tag opens the sub-format GUID
        if (chunk.size() < 26) return "extensible fmt chunk is truncated";
        out.tag = ReadU16(p + 24);
    }
    if (out.tag != 1 && out.tag != 3)
        return "unsupported sample format " + std::to_string(out.tag);
    if (out.channels < 1 || out.channels > 2)
        return "unsupported channel count " + std::to_string(out.channels);
    if (out.sampleRate < 1 || out.sampleRate > kMaxSampleRate)
        return "unsupported sample rate " + std::to_string(out.sampleRate);
    const bool intOk = out.tag == 1 && (out.bitsPerSample == 8 || out.bitsPerSample == 16 ||
                                        out.bitsPerSample == 24 || out.bitsPerSample == 32);
    const bool floatOk = out.tag == 3 && out.bitsPerSample == 32;
    if (!intOk && !floatOk)
        return "unsupported sample size of " + std::to_string(out.bitsPerSample) + " bits";
    if (out.blockAlign != out.channels * out.bitsPerSample / 8)
        return "block size " + std::to_string(out.blockAlign) + " does not match the format";
    return std::nullopt;
}

float DecodeSample(const std::uint8_t* p, const WavFormat& format) {
    switch (format.bitsPerSample) {
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(ReadU16(p))) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            const std::uint32_t bits = ReadU32(p);
            if (format.tag == 3) {
                float f;
                std::memcpy(&f, &bits, sizeof f);
                // NaN or infinity in a file would poison every mix it joins.
                return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
            }
            return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(bits)) /
                                      2147483648.0);
        }
    }
}

std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                     const std::string& shown) {
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(shown, "not a WAVE file");
    // The RIFF size may understate the file (some writers leave it stale); chunks are
    // checked against the real end instead.
    const std::size_t end = bytes.size();
    std::size_t at = 12;
    std::optional<WavFormat> format;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    while (at + 8 <= end) {
        const std::uint8_t* header = bytes.data() + at;
        std::string id(reinterpret_cast<const char*>(header), 4);
        for (char& c : id)
            if (c < 0x20 || c > 0x7e) c = '?';  // damaged ids stay printable in the log
        const std::uint32_t size = ReadU32(header + 4);
        at += 8;
        if (size > end - at)
            return Fail(shown, "chunk '" + id + "' of " + std::to_string(size) +
                                   " bytes runs past the end of the file");
        const auto body = bytes.subspan(at, size);
        if (id == "fmt ") {
            WavFormat f;
            if (auto problem = ReadWavFormat(body, f)) return Fail(shown, *problem);
            format = f;
        } else if (id == "data") {
            data = body;
            haveData = true;
        }
        at += size;
        if ((size & 1u) && at < end) ++at;  // chunks are word aligned
    }
    if (!format) return Fail(shown, "no fmt chunk");
    if (!haveData) return Fail(shown, "no data chunk");

    const std::size_t frames = data.size() / static_cast<std::size_t>(format->blockAlign);
    const int bytesPerSample = format->bitsPerSample / 8;
    std::vector<float> samples(frames * static_cast<std::size_t>(format->channels));
    const std::uint8_t* p = data.data();
    for (float& sample : samples) {
        sample = DecodeSample(p, *format);
        p += bytesPerSample;
    }
    return std::make_shared<AudioClip>(name, format->sampleRate, format->channels,
                                       std::move(samples));
}

// The header packets after the first page (comments, then setup), as far as the pages can be
// followed; `whole` tells how many were found. A packet cut short by the end of the file or
// of its pages counts with the bytes it has: the decoder reads on past them as zeros.
// Pages the decoder would follow differently are a fault: it reads a page of no segments
// with the previous page's first length, and at a page not marked as the continuation of
// the packet it carries on, it breaks the packet off or starts the next one early; either
// way it would read other bytes than these.
struct VorbisHeaders {
    std::vector<std::uint8_t> packets[2];
    int whole = 0;
    const char* fault = nullptr;
};

VorbisHeaders ReadVorbisHeaders(std::span<const std::uint8_t> bytes) {
    VorbisHeaders out;
    std::size_t at = 0;
    for (int page = 0; out.whole < 2; ++page) {
        if (at + 27 > bytes.size() || std::memcmp(bytes.data() + at, "OggS", 4) != 0) break;
        const std::size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) break;
        if (page > 0 && segments == 0) {
            out.fault = "one of its header pages holds no packets";
            return out;
        }
        const bool continued = (bytes[at + 5] & 1u) != 0;
        if (page > 0 && !out.packets[out.whole].empty() && !continued) {
            out.fault = "a header packet goes on to a page not marked as its continuation";
            return out;
        }
        const std::uint8_t* lacing = bytes.data() + at + 27;
        std::size_t body = at + 27 + segments;
        for (std::size_t s = 0; s < segments && out.whole < 2; ++s) {
            if (body + lacing[s] > bytes.size()) {
                if (page > 0) {
                    out.packets[out.whole].insert(out.packets[out.whole].end(),
                                                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(body, bytes.size())),
                                                  bytes.end());
                    ++out.whole;
                }
                return out;
            }
            if (page > 0) {
                std::vector<std::uint8_t>& packet = out.packets[out.whole];
                packet.insert(packet.end(), bytes.begin() + static_cast<std::ptrdiff_t>(body),
                              bytes.begin() + static_cast<std::ptrdiff_t>(body + lacing[s]));
                if (lacing[s] < 255) ++out.whole;
            }
            body += lacing[s];
        }
        at = body;
    }
    if (out.whole < 2 && !out.packets[out.whole].empty()) ++out.whole;
    return out;
}

bool IsHeader(const std::vector<std::uint8_t>& packet, std::uint8_t type) {
    return packet.size() >= 7 && packet[0] == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

// The decoder indexes its comment list without checking that it could allocate it, so a
// damaged count must not reach it: the comment header must hold every length it declares.
bool CommentsFit(const std::vector<std::uint8_t>& packet) {
    if (packet.size() > kMaxVorbisBytes / 4) return false;
    std::size_t read = 7;
    auto length = [&](std::uint64_t& out) {
        if (read + 4 > packet.size()) return false;
        out = ReadU32(packet.data() + read);
        read += 4;
        return true;
    };
    std::uint64_t vendor = 0, comments = 0;
    if (!length(vendor) || vendor > packet.size() - read) return false;
    read += vendor;
    if (!length(comments) || comments > (packet.size() - read) / 4) return false;
    for (std::uint64_t c = 0; c < comments; ++c) {
        std::uint64_t text = 0;
        if (!length(text) || text > packet.size() - read) return false;
        read += text;
    }
    return true;
}

// Reads the setup header's bits as the decoder does, least significant first. A read that
// runs past the packet's end fails; the decoder would go on reading zeros instead.
class SetupBits {
public:
    explicit SetupBits(const std::vector<std::uint8_t>& packet) : packet(packet) {}
    bool Read(int count, std::uint64_t& out) {
        out = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit / 8 >= packet.size()) return false;
            out |= static_cast<std::uint64_t>((packet[bit / 8] >> (bit % 8)) & 1u) << i;
        }
        return true;
    }
    bool Skip(std::uint64_t count) {
        if (count > packet.size() * 8 - std::min<std::uint64_t>(bit, packet.size() * 8)) return false;
        bit += count;
        return true;
    }

private:
    const std::vector<std::uint8_t>& packet;
    std::uint64_t bit = 7 * 8;
};

int BitsFor(std::uint64_t n) {
    int bits = 0;
    while (n) ++bits, n >>= 1;
    return bits;
}

// The decoder sizes a codebook of lookup type 1 with floating-point powers it converts to
// int; a damaged codebook of many dimensions takes them past the int range. Every codebook
// is walked as the decoder walks it. Where a codebook's own values stop the decoder, it
// refuses the stream itself before it reaches the rest. A header that ends partway through
// its codebooks is refused here: the decoder reads the missing bits as zeros and sizes the
// codebook it was in all the same, and no encoder writes such a header.
const char* CodebookFault(const std::vector<std::uint8_t>& packet) {
    constexpr const char* kCut = "its setup header ends partway through its codebooks";
    SetupBits bits(packet);
    std::uint64_t count = 0;
    if (!bits.Read(8, count)) return kCut;
    for (std::uint64_t book = 0; book <= count; ++book) {
        std::uint64_t sync = 0, dimensions = 0, entries = 0, ordered = 0, lookup = 0;
        if (!bits.Read(24, sync)) return kCut;
        if (sync != 0x564342) return nullptr;
        if (!bits.Read(16, dimensions) || !bits.Read(24, entries) || !bits.Read(1, ordered))
            return kCut;
        if (dimensions == 0 && entries != 0) return nullptr;
        if (ordered) {
            std::uint64_t length = 0, run = 0;
            if (!bits.Read(5, length)) return kCut;
            for (std::uint64_t entry = 0; entry < entries; entry += run, ++length) {
                if (!bits.Read(BitsFor(entries - entry), run)) return kCut;
                if (length + 1 >= 32 || entry + run > entries) return nullptr;
            }
        } else {
            std::uint64_t sparse = 0, flag = 1, length = 0;
            if (!bits.Read(1, sparse)) return kCut;
            for (std::uint64_t entry = 0; entry < entries; ++entry)
                if ((sparse && !bits.Read(1, flag)) || (flag && !bits.Read(5, length))) return kCut;
        }
        if (!bits.Read(4, lookup)) return kCut;
        if (lookup == 0) continue;
        if (lookup > 2) return nullptr;
        std::uint64_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
        if (!bits.Read(32, minimum) || !bits.Read(32, delta) || !bits.Read(4, valueBits) ||
            !bits.Read(1, sequence))
            return kCut;
        std::uint64_t values = entries * dimensions;
        if (lookup == 1) {
            constexpr const char* kTooBig = "a codebook of its setup header is damaged";
            const int dim = static_cast<int>(dimensions);
            int r = static_cast<int>(std::floor(std::exp(static_cast<float>(std::log(static_cast<float>(entries))) / dim)));
            const double beyond = 2147483648.0;
            const double next = std::pow(static_cast<float>(r) + 1, dim);
            if (!(next < beyond)) return kTooBig;
            if (static_cast<std::int64_t>(std::floor(next)) <= static_cast<std::int64_t>(entries)) ++r;
            if (!(std::pow(static_cast<float>(r), dim) < beyond)) return kTooBig;
            if (std::pow(static_cast<float>(r) + 1, dim) <= static_cast<double>(entries) ||
                std::floor(std::pow(static_cast<float>(r), dim)) > static_cast<double>(entries))
                return nullptr;
            values = static_cast<std::uint64_t>(r);
        }
        if (values == 0) return nullptr;
        if (!bits.Skip(values * (valueBits + 1))) return kCut;
    }
    return nullptr;
}

// The headers the decoder reads on trust, checked where they can be followed.
const char* VorbisHeaderFault(std::span<const std::uint8_t> bytes) {
    const VorbisHeaders headers = ReadVorbisHeaders(bytes);
    if (headers.fault) return headers.fault;
    if (headers.whole >= 1 && IsHeader(headers.packets[0], 3) && !CommentsFit(headers.packets[0]))
        return "its comment header is damaged";
    if (headers.whole >= 2 && IsHeader(headers.packets[1], 5))
        return CodebookFault(headers.packets[1]);
    return nullptr;
}

std::shared_ptr<AudioClip> DecodeVorbis(std::span<const std::uint8_t> bytes,
                                        const std::string& name, const std::string& shown) {
    if (bytes.size() > static_cast<std::size_t>(0x7fffffff))
        return Fail(shown, "file is too large");
    if (const char* fault = VorbisHeaderFault(bytes))
        return Fail(shown, std::string("damaged Ogg Vorbis stream (") + fault + ")");
    VorbisAllocations allocations;
    vorbisAllocations = &allocations;
    struct Untrack {
        VorbisAllocations& allocations;
        ~Untrack() {
            vorbisAllocations = nullptr;
            for (void* block : allocations.live) std::free(block);
        }
    } untrack{allocations};
    int error = 0;
    stb_vorbis* vorbis =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!vorbis)
        return Fail(shown, "damaged Ogg Vorbis stream (error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    // Surround streams keep their first two channels.
    const int channels = std::clamp(info.channels, 1, 2);
    if (info.sample_rate < 1 || info.sample_rate > static_cast<unsigned>(kMaxSampleRate)) {
        stb_vorbis_close(vorbis);
        return Fail(shown, "unsupported sample rate " + std::to_string(info.sample_rate));
    }
    std::vector<float> samples;
    const unsigned declared = stb_vorbis_stream_length_in_samples(vorbis);
    // A damaged length field must not drive the reservation.
    if (declared > 0 && declared < 60u * 60u * static_cast<unsigned>(kMaxSampleRate))
        samples.reserve(static_cast<std::size_t>(declared) * static_cast<std::size_t>(channels));
    float buffer[4096];
    const int maxFrames = static_cast<int>(std::size(buffer)) / channels;
    for (;;) {
        const int got = stb_vorbis_get_samples_float_interleaved(vorbis, channels, buffer,
                                                                 maxFrames * channels);
        if (got <= 0) break;
        for (int i = 0; i < got * channels; ++i) {
            const float s = buffer[i];
            samples.push_back(std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f);
        }
    }
    const int rate = static_cast<int>(info.sample_rate);
    stb_vorbis_close(vorbis);
    if (samples.empty()) return Fail(shown, "Ogg Vorbis stream holds no audio");
    return std::make_shared<AudioClip>(name, rate, channels, std::move(samples));
}

std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                                  const std::string& shown) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return DecodeWav(bytes, name, shown);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return DecodeVorbis(bytes, name, shown);
    return Fail(shown, bytes.empty() ? "file is empty" : "neither a WAV nor an Ogg Vorbis file");
}

}  // namespace

AudioClip::AudioClip(std::string name_, int sampleRate_, int channels_,
                     std::vector<float> samples_)
    : name(std::move(name_)), sampleRate(sampleRate_), channels(channels_),
      samples(std::move(samples_)) {
    if (channels < 1 || channels > 2 || sampleRate < 1) {
        Log::Error("Audio clip '" + name + "' has " + std::to_string(channels) +
                   " channels at " + std::to_string(sampleRate) + " Hz; it will play silence");
        channels = 1;
        sampleRate = 48000;
        samples.clear();
    }
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
}

std::shared_ptr<AudioClip> DecodeAudioClip(std::span<const std::uint8_t> bytes,
                                           const std::string& name) {
    return Decode(bytes, name, name);
}

std::shared_ptr<AudioClip> LoadAudioClip(const std::filesystem::path& path) {
    // Errors name the path; the clip itself goes by its stem.
    const std::string shown = path.string();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(shown, "file cannot be read (" + ec.message() + ")");
    if (size > kMaxFileBytes) return Fail(shown, "file is too large");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return Fail(shown, "file cannot be read");
    return Decode(bytes, path.stem().string(), shown);
}

}  // namespace engine
