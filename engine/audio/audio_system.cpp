#include "engine/audio/audio_system.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/reflect/load_context.h"

namespace engine {

namespace {

std::unique_ptr<AudioSystem>& Installed() {
    static std::unique_ptr<AudioSystem> system;
    return system;
}

std::uint32_t lastSerial = 0;

// Keyed by the resolved file, so tests and tools that move the assets folder never share a
// clip by accident.
std::unordered_map<std::string, std::shared_ptr<AudioClip>>& ClipCache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// The file a clip path names, kept inside the assets folder; nullopt with a reason otherwise.
std::optional<std::filesystem::path> ClipFile(std::string_view path, std::string& problem) {
    std::string name(path);
    if (!name.empty() && name[0] == '@') name.erase(0, 1);
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    name = std::filesystem::path(name).lexically_normal().generic_string();
    if (name.empty() || name == ".") {
        problem = "an audio clip needs a file path";
        return std::nullopt;
    }
    if (name.starts_with("..")) {
        problem = name + ": path leaves the assets folder";
        return std::nullopt;
    }
    return AssetDatabase::Instance().Resolve(name);
}

}  // namespace

AudioSystem::AudioSystem(World& w, std::unique_ptr<AudioDevice> d)
    : world(&w), device(std::move(d)), serial(++lastSerial) {}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Install(World& world, bool headless) {
    auto& slot = Installed();
    if (slot) slot->LeaveWorld(&world);
    slot.reset();
    std::unique_ptr<AudioDevice> device;
    if (!headless) device = MakeSdlAudioDevice();  // logs why when it cannot open
    if (!device) device = MakeSilentAudioDevice();
    slot.reset(new AudioSystem(world, std::move(device)));
    world.AddSystem(slot.get());
    return *slot;
}

AudioSystem* AudioSystem::Instance() {
    AudioSystem* system = Installed().get();
    World* running = World::InstanceOrNull();
    if (!system || !running || system->world != running) return nullptr;
    // A new world can take the address of a torn-down one; only its own list tells.
    return running->HasSystem(system) ? system : nullptr;
}

AudioSystem* AudioSystem::Require() {
    if (AudioSystem* system = Instance()) return system;
    World* running = World::InstanceOrNull();
    if (!running) return nullptr;
    Log::Info("No audio system was installed for this world; sounds play silently.");
    return &Install(*running, true);
}

void AudioSystem::Uninstall() {
    auto& slot = Installed();
    if (!slot) return;
    slot->LeaveWorld(nullptr);
    slot.reset();
}

void AudioSystem::LeaveWorld(const World* installing) {
    // The world pointer may dangle; it is only followed when it is certainly a live world.
    if (world == installing || world == World::InstanceOrNull()) world->RemoveSystem(this);
}

std::shared_ptr<AudioClip> AudioSystem::LoadClip(std::string_view path) {
    std::string problem;
    const auto file = ClipFile(path, problem);
    if (!file) {
        Log::Error(problem);
        return nullptr;
    }
    auto& cache = ClipCache();
    const std::string key = file->generic_string();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto clip = LoadAudioClip(*file);  // logs its own error line
    if (clip) cache.emplace(key, clip);
    return clip;
}

void AudioSystem::SetGroupVolume(std::string_view group, float volume) {
    Mixer().SetGroupVolume(group, volume);
}

float AudioSystem::GroupVolume(std::string_view group) const {
    return device->Mixer().GroupVolume(group);
}

void AudioSystem::SetGroupMute(std::string_view group, bool muted) {
    Mixer().SetGroupMute(group, muted);
}

bool AudioSystem::IsGroupMuted(std::string_view group) const {
    return device->Mixer().IsGroupMuted(group);
}

void AudioSystem::AfterLateUpdate(float dt) { device->Update(dt); }

namespace detail {

template <>
bool ReadField<AudioClipRef>(AudioClipRef& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected an audio clip path like \"audio/sfx/coin_1.wav\"");
        return false;
    }
    std::string problem;
    const auto file = ClipFile(j.get<std::string>(), problem);
    if (!file) {
        ctx.Error(problem);
        return false;
    }
    // A missing file is told here, where the line can name the object that wants it.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
        ctx.Error("missing audio clip " + j.get<std::string>());
        return false;
    }
    out = AudioSystem::LoadClip(j.get<std::string>());
    return static_cast<bool>(out);
}

}  // namespace detail

}  // namespace engine
