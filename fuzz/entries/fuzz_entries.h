#pragma once
// One entry point per reader of outside files. Each hands the bytes to the reader exactly as
// the game does and then uses what came back the way the game would. A fault is a crash, a
// sanitizer report, or a broken promise of the reader, which aborts with one line naming it.
// The fuzz targets call them with generated input; the regression suite replays the inputs
// that once failed. The types a reader names must be registered before the first call.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace fuzzing {

using Bytes = std::span<const std::uint8_t>;

// A scene file, then the same file as a template, built through the type registry with every
// field read and reference bound, started and run for a few frames. Engine and game types.
void ReadScene(Bytes input);
// project.json. No types needed.
void ReadProjectSettings(Bytes input);
// A data asset file of any registered type. Engine and game types.
void ReadDataAsset(Bytes input);
// An animator controller or clip data asset, played by an animator. Animation types.
void ReadAnimation(Bytes input);
// The settings store opened on these bytes as its file, then written and flushed.
void OpenStore(Bytes input);
// Delivered amounts of consumers and quests as stored texts, parsed and loaded by a live
// consumer and quest. Engine and game types.
void ReadStoredTexts(Bytes input);
// A glTF or GLB model.
void ReadModel(Bytes input);
// A WAV or Ogg Vorbis sound.
void ReadSound(Bytes input);
// A TrueType font, baked and used to lay out text.
void ReadFont(Bytes input);

// A folder of this process's own for the files the entries write; made on first use.
const std::filesystem::path& ScratchFolder();
void WriteFile(const std::filesystem::path& path, Bytes bytes);
// A folder laid out like the shipped assets (each entry linked to the real one) plus a
// folder "fuzz/" of our own, so files under test can name shipped templates and data.
const std::filesystem::path& AssetsOverlay();
// Ends the process with one line naming the promise that did not hold.
[[noreturn]] void Violated(std::string_view promise);

}  // namespace fuzzing
