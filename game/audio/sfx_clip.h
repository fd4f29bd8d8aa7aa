#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/math.h"
#include "engine/reflect/data_asset.h"

namespace game {

// One sound effect, shared by every component that names its file ("@data/sfx/coin.json"):
// each play picks one of the clips at random and draws its volume and pitch from the ranges,
// so repeated sounds vary. Played through SFXManager::PlayClip.
class SFXClip : public engine::DataAsset {
public:
    static void Describe(engine::TypeBuilder<SFXClip>& type);

    std::vector<engine::AudioClipRef> clips;  // an empty list makes the sound silent
    engine::vec2 volume{1.0f, 1.0f};          // (minimum, maximum)
    engine::vec2 pitch{1.0f, 1.0f};           // (minimum, maximum)
    std::string audioMixer;                   // output group; empty means no group

    // Drops clips that failed to load and puts reversed or impossible ranges right, with one
    // warning per fault.
    void OnLoaded() override;
};

}  // namespace game
