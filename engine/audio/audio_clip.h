#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decoded sound held in memory: interleaved float samples in [-1, 1]. Immutable once made, so
// the mixer's audio thread can read it while the game holds the same clip.
class AudioClip {
public:
    // channels must be 1 or 2 and sampleRate positive; samples is trimmed to whole frames.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    const std::vector<float>& Samples() const { return samples; }
    std::int64_t FrameCount() const {
        return static_cast<std::int64_t>(samples.size()) / channels;
    }
    double LengthSeconds() const {
        return static_cast<double>(FrameCount()) / static_cast<double>(sampleRate);
    }

private:
    std::string name;
    int sampleRate;
    int channels;
    std::vector<float> samples;
};

// Loads a WAV (PCM 8/16/24/32-bit or float32, mono or stereo) or Ogg Vorbis file. The clip is
// named after the file's stem. A missing or damaged file is one error line naming it and nullptr.
std::shared_ptr<AudioClip> LoadAudioClip(const std::filesystem::path& path);

// Same as LoadAudioClip for bytes already in memory; the format is told by its signature.
// `name` is the clip's name and appears in the error line.
std::shared_ptr<AudioClip> DecodeAudioClip(std::span<const std::uint8_t> bytes,
                                           const std::string& name);

}  // namespace engine
