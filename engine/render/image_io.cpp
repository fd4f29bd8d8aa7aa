/*
 * Moves pixels between bottom-up RGBA memory and top-down image files through stb. Both directions
 * reverse the row order, one by walking the memory backwards, the other while copying, so an image
 * that is loaded and written again stays upright.
 */
#include "engine/render/image_io.h"

#include <cstring>
#include <string>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/log.h"

namespace engine {

bool WritePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        Log::Error("PNG " + path.string() + " not written: empty image");
        return false;
    }
    // Last row first with a negative stride writes the image upright without a copy.
    const int stride = width * 4;
    // For a 2 by 3 image the stride is 8, so writing starts at byte 16 and steps to 8, then 0. The
    // cast makes the offset a size_t product, which a large image would overflow as int.
    const uint8_t* lastRow = rgba + static_cast<size_t>(height - 1) * stride;
    if (!stbi_write_png(path.string().c_str(), width, height, 4, lastRow, -stride)) {
        Log::Error("PNG " + path.string() + " could not be written");
        return false;
    }
    return true;
}

std::optional<ImageRgba> LoadImageRgba(const std::filesystem::path& path) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand every file to four channels, so the stride below holds whatever
    // the file stores; channels receives the file's own count.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        Log::Error("Image " + path.string() + " could not be loaded: " +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown reason"));
        return std::nullopt;
    }
    ImageRgba image;
    image.width = w;
    image.height = h;
    const size_t stride = static_cast<size_t>(w) * 4;
    image.rgba.resize(stride * h);
    // With h = 3, file row 0 lands in memory row 2 and row 2 in row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.rgba.data() + stride * (h - 1 - y), pixels + stride * y, stride);
    // stb owns this buffer, so it is released once the last row is copied.
    stbi_image_free(pixels);
    return image;
}

}  // namespace engine
