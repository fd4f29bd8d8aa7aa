#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

// Images in memory run bottom-up (row 0 is the bottom row), as OpenGL reads and samples them.
struct ImageRgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Writes an upright PNG from bottom-up rows. Logs one error and returns false on failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgba);
// Loads PNG/JPEG/TGA/BMP as bottom-up RGBA. Logs one error naming the file on failure.
std::optional<ImageRgba> LoadImageRgba(const std::filesystem::path& path);

}  // namespace engine
