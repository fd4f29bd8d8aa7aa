#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/reflect/type_registry.h"

namespace engine {

// A designer-set sound. In data files it is the clip's path under the assets folder, e.g.
// "clip": "audio/sfx/coin_1.wav" (a leading '@' is accepted, null leaves it empty). The file is
// decoded when the data file is read, and every field naming the same file shares one clip.
// A missing or damaged file is one error line and an empty reference.
class AudioClipRef {
public:
    AudioClipRef() = default;
    AudioClipRef(std::shared_ptr<AudioClip> clip) : clip(std::move(clip)) {}

    const std::shared_ptr<AudioClip>& Get() const { return clip; }
    AudioClip* operator->() const { return clip.get(); }
    explicit operator bool() const { return clip != nullptr; }
    friend bool operator==(const AudioClipRef&, const AudioClipRef&) = default;

private:
    std::shared_ptr<AudioClip> clip;
};

// Owns the audio output of one world: the device (SDL, or silent for headless runs and when no
// output opens) and its mixer with the groups "Master", "Music" and "Effects". Each frame it
// clocks the silent device by game time, so a sound lasts exactly as long as its clip there too.
class AudioSystem final : public WorldSystem {
public:
    // Makes the audio system of `world`, replacing the one installed before (whose world must
    // be gone or be `world` or the running one).
    static AudioSystem& Install(World& world, bool headless);
    // The running world's system, or null when it has none.
    static AudioSystem* Instance();
    // Instance(), or, when the running world has none, a silent system installed for it with
    // one information line. Null only when no world is running.
    static AudioSystem* Require();
    // Takes the installed system out of its world (if that world is running) and closes it.
    static void Uninstall();

    // The clip at `path` under the assets folder, decoded once and shared by identity. A path
    // leaving the assets folder, a missing or a damaged file is one error line and null.
    static std::shared_ptr<AudioClip> LoadClip(std::string_view path);

    ~AudioSystem() override;

    AudioMixer& Mixer() { return device->Mixer(); }
    const AudioDevice& Device() const { return *device; }
    bool IsSilent() const { return device->IsSilent(); }
    // Changes whenever a new system is installed; voice ids of an older one mean nothing here.
    std::uint32_t Serial() const { return serial; }

    void SetGroupVolume(std::string_view group, float volume);
    float GroupVolume(std::string_view group) const;
    void SetGroupMute(std::string_view group, bool muted);
    bool IsGroupMuted(std::string_view group) const;

    void AfterLateUpdate(float dt) override;

private:
    AudioSystem(World& world, std::unique_ptr<AudioDevice> device);
    void LeaveWorld(const World* installing);

    World* world;
    std::unique_ptr<AudioDevice> device;
    std::uint32_t serial;
};

namespace detail {
// Reads an AudioClipRef field from a clip path.
template <>
bool ReadField<AudioClipRef>(AudioClipRef& out, const nlohmann::json& j, LoadContext& ctx);
}  // namespace detail

}  // namespace engine
