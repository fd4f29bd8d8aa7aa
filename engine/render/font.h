#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 32.0f;  // pixel size: ascender to descender; lines are a little taller
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    // <color=#rrggbb[aa]>, <size=N>, <b> and their closing tags; anything else prints as is.
    bool richText = true;
    bool wrap = false;  // break lines at spaces to fit the rect's width
    float lineSpacing = 1.0f;
};

// A run of text with one look, as the rich-text tags describe it. Tag colours keep the style's
// alpha as a factor so fading a label fades its coloured words too.
struct TextSpan {
    std::string text;
    glm::vec4 color{1.0f};
    float size = 32.0f;
    bool bold = false;
};

std::vector<TextSpan> ParseRichText(std::string_view text, const TextStyle& style);

// A TrueType font baked once into an atlas (ASCII, Latin-1 and a few punctuation marks; anything
// else draws as '?'). Lays text out into UI triangles without allocating once warm.
class Font {
public:
    static std::unique_ptr<Font> Load(const std::filesystem::path& path, float bakePixelSize = 48.0f);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Uploads the atlas; AppendText emits triangles that sample this texture.
    bool CreateTexture(RenderBackend& backend);
    TextureHandle Texture() const { return texture; }

    // Width and height of the laid-out block; wrapWidth applies when style.wrap is set.
    glm::vec2 Measure(std::string_view text, const TextStyle& style, float wrapWidth = 0.0f) const;
    // Lays text out inside rect (pixels, origin bottom-left) and appends its glyphs in order.
    void AppendText(UiDrawList& out, std::string_view text, const UiRect& rect,
                    const TextStyle& style) const;

    float LineHeight(float size) const { return size * lineHeightRatio; }
    int AtlasWidth() const { return atlasWidth; }
    int AtlasHeight() const { return atlasHeight; }
    // White RGBA with coverage in alpha; rows run top-down as glyph uvs expect.
    const std::vector<uint8_t>& AtlasRgba() const { return atlas; }

private:
    struct Impl;
    struct Glyph;
    struct Line;
    Font();
    void Layout(std::string_view text, const TextStyle& style, float wrapWidth) const;

    std::unique_ptr<Impl> impl;
    std::vector<uint8_t> atlas;
    int atlasWidth = 0;
    int atlasHeight = 0;
    float bakeSize = 48.0f;
    float ascentRatio = 0.8f;      // ascent / bake size
    float lineHeightRatio = 1.2f;  // (ascent - descent + gap) / bake size
    TextureHandle texture;
    // Scratch reused by every layout.
    mutable std::vector<Glyph> glyphs;
    mutable std::vector<Line> lines;
};

}  // namespace engine
