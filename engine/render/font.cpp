/*
 * Bakes a fixed set of characters from a TrueType file into one atlas and turns styled text into
 * textured quads. Load checks the file, packs the glyphs and builds the lookup table;
 * CreateTexture then uploads the atlas and has to run before AppendText for the quads to carry its
 * texture. Measure and AppendText both start with Layout, which runs the rich-text walker and
 * refills the font's shared `glyphs` and `lines`. Those hold just the latest layout, so calls on
 * one Font must not overlap.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>

#include <stb_truetype.h>

#include "engine/core/log.h"
#include "engine/render/truetype_check.h"

namespace engine {

namespace {

// Punctuation that game text uses beyond Latin-1.
constexpr int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                    0x2022, 0x2026, 0x20AC, 0x2122};
// Impl::chars holds the three groups back to back: 95 ASCII entries at 0, 96 Latin-1 entries at 95
// and the extras from 191. Load and Lookup both depend on this order.
constexpr int kAsciiCount = 126 - 32 + 1;
constexpr int kLatinCount = 255 - 160 + 1;
constexpr int kExtraCount = static_cast<int>(std::size(kExtraCodepoints));
// Limits open color tags and open size tags separately; an opening tag beyond the limit goes out
// as literal text.
constexpr int kStackDepth = 16;

// bold counts the open b tags, so nested ones need as many closing tags before the text turns
// regular.
struct SpanState {
    glm::vec4 color;
    float size;
    int bold;
};

// Accepts six or eight hex digits after '#', optionally quoted, and writes `out` only on success.
// Six digits get an opaque alpha: #FF8000 becomes 0xFF8000FF, or about (1, 0.5, 0, 1), and the
// `alpha` argument then scales the last part.
bool ParseHexColor(std::string_view text, glm::vec4& out, float alpha) {
    if (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
    if (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    if (text.empty() || text.front() != '#') return false;
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Parsing stops quietly at the first character that is not a hex digit, so the end must be
    // compared to refuse input such as #12345G.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    if (text.size() == 6) value = (value << 8) | 0xFFu;
    out = glm::vec4(float((value >> 24) & 0xFF), float((value >> 16) & 0xFF),
                    float((value >> 8) & 0xFF), float(value & 0xFF)) / 255.0f;
    out.w *= alpha;
    return true;
}

// Walks rich text, handing literal pieces to onText with the look in effect. Tags it does not
// understand, and closing tags with nothing open, go out as literal text.
template <class OnText>
void WalkRichText(std::string_view text, const TextStyle& style, OnText&& onText) {
    SpanState state{style.color, style.size, 0};
    std::array<glm::vec4, kStackDepth> colors;
    std::array<float, kStackDepth> sizes;
    int colorDepth = 0, sizeDepth = 0;
    size_t literalStart = 0;
    // Empty pieces are dropped, so onText is not called between two adjacent tags.
    auto flush = [&](size_t end) {
        if (end > literalStart) onText(text.substr(literalStart, end - literalStart), state);
    };
    if (!style.richText) {
        flush(text.size());
        return;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) break;
        std::string_view tag = text.substr(i + 1, close - i - 1);
        // Tags edit a copy, which is thrown away when the tag is rejected. That is why a stray
        // closing b may decrement the count below before `known` is tested.
        SpanState next = state;
        bool known = true;
        if (tag == "b") {
            ++next.bold;
        } else if (tag == "/b") {
            known = state.bold > 0;
            --next.bold;
        } else if (tag.rfind("color=", 0) == 0) {
            // The style's own alpha is passed on, so text faded through its style stays faded
            // inside a color tag.
            known = colorDepth < kStackDepth && ParseHexColor(tag.substr(6), next.color, style.color.w);
            if (known) colors[colorDepth++] = state.color;
        } else if (tag == "/color") {
            known = colorDepth > 0;
            if (known) next.color = colors[--colorDepth];
        } else if (tag.rfind("size=", 0) == 0) {
            std::string_view number = tag.substr(5);
            float value = 0.0f;
            auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
            // The whole text must be a number above 0 and at most 1000; a suffix as in 12px makes
            // the tag literal.
            known = error == std::errc() && end == number.data() + number.size() && value > 0.0f &&
                    value <= 1000.0f && sizeDepth < kStackDepth;
            if (known) {
                sizes[sizeDepth++] = state.size;
                next.size = value;
            }
        } else if (tag == "/size") {
            known = sizeDepth > 0;
            if (known) next.size = sizes[--sizeDepth];
        } else {
            known = false;
        }
        // Only the '<' is skipped, so a real tag inside the rejected stretch is still found. In "a
        // < <b>x" the first '<' yields the unknown tag " <b", and the second then opens bold.
        // literalStart stays put, so the rejected text goes out with the next flush.
        if (!known) continue;
        flush(i);
        state = next;
        literalStart = close + 1;
        // The loop's increment then lands on the character after '>'.
        i = close;
    }
    flush(text.size());
}

// Decodes one UTF-8 code point; malformed bytes come out as U+FFFD one byte at a time.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    // Here and on a bad continuation byte, i has moved past the lead byte alone, so decoding
    // resumes at the very next byte.
    if (extra < 0 || i + static_cast<size_t>(extra) > text.size()) return 0xFFFD;
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
    // For E2 82 AC this gives 0x2, then 0x82, then 0x20AC.
    uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        uint8_t b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra);
    return cp;
}

}  // namespace

std::vector<TextSpan> ParseRichText(std::string_view text, const TextStyle& style) {
    std::vector<TextSpan> spans;
    WalkRichText(text, style, [&](std::string_view piece, const SpanState& state) {
        const bool bold = state.bold > 0;
        // Neighbouring pieces with the same look are joined, so "a<b></b>b" gives the single span
        // "ab".
        if (!spans.empty() && spans.back().color == state.color &&
            spans.back().size == state.size && spans.back().bold == bold) {
            spans.back().text += piece;
        } else {
            spans.push_back({std::string(piece), state.color, state.size, bold});
        }
    });
    return spans;
}

// `info` points into `ttf`, and Layout still reads kerning through it, so the bytes must stay
// unchanged for as long as the font lives.
struct Font::Impl {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    float scale = 1.0f;  // font units to baked pixels
    std::vector<stbtt_packedchar> chars;
    std::array<int16_t, 256> latin{};

    // After Load every code point below 256 has an entry, with '?' for those not baked. Higher
    // ones give -1 unless they are among the extras.
    int Lookup(uint32_t cp) const {
        if (cp < 256) return latin[cp];
        for (int i = 0; i < kExtraCount; ++i)
            if (static_cast<uint32_t>(kExtraCodepoints[i]) == cp) return kAsciiCount + kLatinCount + i;
        return -1;
    }
};

// One laid-out character. `advance` includes bold widening and kerning toward the next glyph; `x`
// is measured from the line's left edge and stays 0 until the line is finished.
struct Font::Glyph {
    uint32_t codepoint;
    int index;  // into Impl::chars; -1 for breaks
    float advance;
    float x;
    glm::vec4 color;
    float size;
    bool bold;
};

struct Font::Line {
    size_t first, end;  // glyph range, trailing spaces excluded from width
    float width;
    float size;
};

Font::Font() : impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

// Returns null after logging when the font cannot be used. The order matters: the check comes
// before stb_truetype reads the bytes, and the glyph mapping is tested before anything is packed.
std::unique_ptr<Font> Font::Load(const std::filesystem::path& path, float bakePixelSize) {
    std::unique_ptr<Font> font(new Font());
    Impl& impl = *font->impl;
    std::ifstream in(path, std::ios::binary);
    impl.ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The rasterizer trusts every offset in the file; a damaged one must not reach it.
    const TrueTypeCheck check = CheckTrueType(impl.ttf);
    if (!check.fault.empty()) {
        Log::Error("Font " + path.string() + " could not be loaded: " + check.fault);
        return nullptr;
    }
    const int offset = stbtt_GetFontOffsetForIndex(impl.ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl.info, impl.ttf.data(), offset)) {
        Log::Error("Font " + path.string() + " could not be loaded");
        return nullptr;
    }
    if (!check.kernUsable || !check.positioningUsable) {
        // stb_truetype treats a zero table offset as a missing table. This has to follow
        // stbtt_InitFont, which fills in both offsets.
        if (!check.positioningUsable) impl.info.gpos = 0;
        if (!check.kernUsable) impl.info.kern = 0;
        Log::Warning("Font " + path.string() + " has a damaged kerning table; its text is laid out without it");
    }
    // Every character we bake must name a glyph the font has, or its metrics are read from
    // past the end of their table.
    auto mapsToAGlyph = [&](int codepoint) {
        return stbtt_FindGlyphIndex(&impl.info, codepoint) < impl.info.numGlyphs;
    };
    bool mapped = true;
    // These ranges must match the ones packed below. A character the font lacks maps to glyph 0
    // and passes.
    for (int c = 32; c <= 126; ++c) mapped = mapped && mapsToAGlyph(c);
    for (int c = 160; c <= 255; ++c) mapped = mapped && mapsToAGlyph(c);
    for (int c : kExtraCodepoints) mapped = mapped && mapsToAGlyph(c);
    if (!mapped) {
        Log::Error("Font " + path.string() + " could not be loaded: it maps characters to glyphs it does not have");
        return nullptr;
    }
    bakePixelSize = std::clamp(bakePixelSize, 8.0f, 128.0f);
    font->bakeSize = bakePixelSize;
    impl.scale = stbtt_ScaleForPixelHeight(&impl.info, bakePixelSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
    // Stored as ratios so they apply at any text size. Descent is negative, so subtracting it adds
    // height: ascent 1500, descent -500 and gap 0 baked at 48 give a scale of 0.024, an ascent
    // ratio of 0.75 and a line height ratio of 1.
    font->ascentRatio = ascent * impl.scale / bakePixelSize;
    font->lineHeightRatio = (ascent - descent + gap) * impl.scale / bakePixelSize;

    impl.chars.resize(kAsciiCount + kLatinCount + kExtraCount);
    int extra[kExtraCount];
    std::copy(std::begin(kExtraCodepoints), std::end(kExtraCodepoints), extra);
    stbtt_pack_range ranges[3] = {};
    ranges[0] = {bakePixelSize, 32, nullptr, kAsciiCount, impl.chars.data(), 0, 0};
    ranges[1] = {bakePixelSize, 160, nullptr, kLatinCount, impl.chars.data() + kAsciiCount, 0, 0};
    ranges[2] = {bakePixelSize, 0, extra, kExtraCount,
                 impl.chars.data() + kAsciiCount + kLatinCount, 0, 0};
    std::vector<unsigned char> coverage;
    bool packed = false;
    // Tries 512, 1024, 2048 and 4096 pixels square, starting again with a cleared buffer each
    // time, and keeps the first size that holds all three ranges.
    for (int side = 512; side <= 4096 && !packed; side *= 2) {
        coverage.assign(static_cast<size_t>(side) * side, 0);
        stbtt_pack_context context;
        if (!stbtt_PackBegin(&context, coverage.data(), side, side, 0, 2, nullptr)) break;
        packed = stbtt_PackFontRanges(&context, impl.ttf.data(), offset, ranges, 3) != 0;
        stbtt_PackEnd(&context);
        font->atlasWidth = font->atlasHeight = side;
    }
    if (!packed) {
        Log::Error("Font " + path.string() + " glyphs do not fit an atlas");
        return nullptr;
    }
    // Color is white everywhere and coverage goes into alpha, so a quad's color alone decides the
    // tint.
    font->atlas.assign(coverage.size() * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) font->atlas[i * 4 + 3] = coverage[i];

    // The '?' default goes in first, and the baked ranges then overwrite it: 'A' becomes 33, and
    // 0xE9 becomes 95 + 233 - 160 = 168.
    impl.latin.fill(static_cast<int16_t>('?' - 32));
    for (int c = 32; c <= 126; ++c) impl.latin[c] = static_cast<int16_t>(c - 32);
    for (int c = 160; c <= 255; ++c) impl.latin[c] = static_cast<int16_t>(kAsciiCount + c - 160);
    font->glyphs.reserve(256);
    font->lines.reserve(16);
    return font;
}

// The atlas pixels are kept after the upload, so this can be called again; the earlier texture is
// destroyed first.
bool Font::CreateTexture(RenderBackend& backend) {
    if (texture) backend.DestroyTexture(texture);
    texture = backend.CreateTexture(atlasWidth, atlasHeight, atlas.data(), true);
    return static_cast<bool>(texture);
}

// Works in two passes: the first turns the text into glyphs with advances, the second splits them
// into lines and sets their x. There is always at least one line, so empty text still measures one
// line high.
void Font::Layout(std::string_view text, const TextStyle& style, float wrapWidth) const {
    glyphs.clear();
    lines.clear();
    const Impl& font = *impl;
    float startSize = style.size;
    bool first = true;
    WalkRichText(text, style, [&](std::string_view piece, const SpanState& state) {
        if (first) startSize = state.size;
        first = false;
        const float scale = state.size / bakeSize;
        // Bold is drawn as two shifted copies, and this widens the advance by the same shift: 1
        // pixel up to size 32, 2 at size 64. AppendText repeats the formula, and the two must
        // agree.
        const float boldOffset = state.bold > 0 ? std::max(1.0f, state.size / 32.0f) : 0.0f;
        for (size_t i = 0; i < piece.size();) {
            uint32_t cp = NextCodepoint(piece, i);
            if (cp == '\r') continue;
            if (cp == '\n') {
                // A break is kept as a glyph with index -1 and its size, which gives an empty line
                // its height.
                glyphs.push_back({cp, -1, 0.0f, 0.0f, state.color, state.size, false});
                continue;
            }
            if (cp == '\t') cp = ' ';
            int index = font.Lookup(cp);
            if (index < 0) {
                cp = '?';
                index = font.Lookup(cp);
            }
            float advance = font.chars[static_cast<size_t>(index)].xadvance * scale + boldOffset;
            // Kerning is added to the previous glyph's advance, and only between glyphs of equal
            // size. font.scale takes font units to baked pixels, and scale takes those to the
            // requested size.
            if (!glyphs.empty() && glyphs.back().index >= 0 && glyphs.back().size == state.size)
                glyphs.back().advance +=
                    stbtt_GetCodepointKernAdvance(&font.info, static_cast<int>(glyphs.back().codepoint),
                                                  static_cast<int>(cp)) *
                    font.scale * scale;
            glyphs.push_back({cp, index, advance, 0.0f, state.color, state.size, boldOffset > 0.0f});
        }
    });

    const bool wrap = style.wrap && wrapWidth > 0.0f;
    auto finish = [&](size_t begin, size_t end, float size) {
        float x = 0.0f, width = 0.0f;
        for (size_t k = begin; k < end; ++k) {
            glyphs[k].x = x;
            x += glyphs[k].advance;
            // The width stops at the last character that is not a space, so trailing spaces do not
            // shift centred or right-aligned text.
            if (glyphs[k].codepoint != ' ') width = x;
            size = std::max(size, glyphs[k].size);
        }
        lines.push_back({begin, end, width, size});
    };
    size_t lineStart = 0, lastSpace = SIZE_MAX;
    float x = 0.0f;
    float lineSize = startSize;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.index < 0) {
            finish(lineStart, i, std::max(lineSize, lineStart == i ? g.size : 0.0f));
            lineStart = i + 1;
            lastSpace = SIZE_MAX;
            x = 0.0f;
            lineSize = g.size;
            continue;
        }
        // Spaces never start a new line, and i > lineStart leaves at least one glyph on each line,
        // so a width narrower than one character still makes progress.
        if (wrap && g.codepoint != ' ' && i > lineStart && x + g.advance > wrapWidth) {
            // Breaks at the last space, which is dropped, or in mid-word when the line has none.
            if (lastSpace != SIZE_MAX) {
                finish(lineStart, lastSpace, 0.0f);
                lineStart = lastSpace + 1;
            } else {
                finish(lineStart, i, 0.0f);
                lineStart = i;
            }
            lastSpace = SIZE_MAX;
            lineSize = 0.0f;
            x = 0.0f;
            // Re-adds the glyphs carried over to the new line. With advances of 10 and a width of
            // 45, "ab cd" overflows at 'd'; "ab" is finished and x restarts at 10 for the 'c'
            // already passed.
            for (size_t k = lineStart; k < i; ++k) x += glyphs[k].advance;
        }
        if (g.codepoint == ' ') lastSpace = i;
        x += g.advance;
    }
    finish(lineStart, glyphs.size(), lineSize);
}

// The width is that of the widest line, and the height sums each line's own height, so mixed sizes
// count.
glm::vec2 Font::Measure(std::string_view text, const TextStyle& style, float wrapWidth) const {
    Layout(text, style, wrapWidth);
    glm::vec2 size(0.0f);
    for (const Line& line : lines) {
        size.x = std::max(size.x, line.width);
        size.y += LineHeight(line.size) * style.lineSpacing;
    }
    return size;
}

void Font::AppendText(UiDrawList& out, std::string_view text, const UiRect& rect,
                      const TextStyle& style) const {
    Layout(text, style, rect.width);
    float blockHeight = 0.0f;
    for (const Line& line : lines) blockHeight += LineHeight(line.size) * style.lineSpacing;
    // y grows upward and marks the top of the next line. For Middle, a block 40 high in a rect
    // from 0 to 100 starts at 70 and ends at 30.
    float y = rect.y + rect.height;
    if (style.verticalAlign == TextVerticalAlign::Middle)
        y = rect.y + 0.5f * (rect.height + blockHeight);
    else if (style.verticalAlign == TextVerticalAlign::Bottom)
        y = rect.y + blockHeight;

    const float invW = 1.0f / static_cast<float>(atlasWidth);
    const float invH = 1.0f / static_cast<float>(atlasHeight);
    for (const Line& line : lines) {
        // Baseline and left edge are rounded to whole units, while y itself is not, so rounding
        // does not build up from line to line.
        const float baseline = std::round(y - line.size * ascentRatio);
        y -= LineHeight(line.size) * style.lineSpacing;
        float left = rect.x;
        if (style.align == TextAlign::Center) left = rect.x + 0.5f * (rect.width - line.width);
        else if (style.align == TextAlign::Right) left = rect.x + rect.width - line.width;
        left = std::round(left);
        for (size_t k = line.first; k < line.end; ++k) {
            const Glyph& g = glyphs[k];
            // Safe to index because Layout leaves break glyphs, whose index is -1, outside every
            // line's range.
            const stbtt_packedchar& pc = impl->chars[static_cast<size_t>(g.index)];
            if (pc.x1 <= pc.x0 || pc.y1 <= pc.y0) continue;  // blank, like a space
            const float s = g.size / bakeSize;
            const float x0 = left + g.x + pc.xoff * s, x1 = left + g.x + pc.xoff2 * s;
            // The packed offsets grow downward from the baseline, so they are subtracted. For the
            // same reason uv0 takes the glyph's bottom row, pc.y1.
            const float yTop = baseline - pc.yoff * s, yBottom = baseline - pc.yoff2 * s;
            const glm::vec2 uv0(pc.x0 * invW, pc.y1 * invH), uv1(pc.x1 * invW, pc.y0 * invH);
            const int copies = g.bold ? 2 : 1;
            const float boldOffset = std::max(1.0f, g.size / 32.0f);
            for (int c = 0; c < copies; ++c) {
                const float dx = c * boldOffset;
                out.AddQuad({x0 + dx, yBottom, x1 - x0, yTop - yBottom}, g.color, texture,
                            {uv0.x, uv0.y, uv1.x, uv1.y});
            }
        }
    }
}

}  // namespace engine
