#pragma once

namespace engine {

class TypeRegistry;

// Registers the audio sources under the names data files use.
void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace engine
