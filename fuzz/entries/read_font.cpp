/*
 * Writes the input to a scratch font file, loads it at size 24 and lays out fixed texts with it. A
 * font that fails to load ends the run without complaint. For one that loads, the measured sizes
 * must be finite and the atlas buffer must agree with its stated dimensions.
 */
#include <cmath>

#include "engine/render/font.h"
#include "fuzz/entries/fuzz_entries.h"

namespace fuzzing {

void ReadFont(Bytes input) {
    const std::filesystem::path file = ScratchFolder() / "font" / "font.ttf";
    WriteFile(file, input);
    const auto font = engine::Font::Load(file, 24.0f);
    if (!font) return;
    // Texts like the game's own: every baked range, kerning pairs, tags, wrapping, line breaks.
    constexpr const char* kTexts[] = {
        "LEVEL 3", "+12", "AVAWAY To Ty", "<b>Gold</b> <color=#ffcc00>1,250</color> <size=48>!</size>",
        "caf\xc3\xa9 \xc3\x9f\xc3\xbf \xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\xa6 \xe2\x82\xac\x35 \xe2\x84\xa2",
        "two\nlines and a long one that wraps round", "\xf0\x9f\x98\x80 \xff\xfe"};
    engine::TextStyle style;
    style.wrap = true;
    // One list takes the output of all the texts, so each append adds to a list that may already
    // hold glyphs.
    engine::UiDrawList list;
    for (const char* text : kTexts) {
        const auto size = font->Measure(text, style, 120.0f);
        if (!std::isfinite(size.x) || !std::isfinite(size.y)) Violated("laid-out text has a finite size");
        font->AppendText(list, text, {0, 0, 120, 60}, style);
    }
    // Four bytes per pixel: a 512 by 256 atlas must hold 524288. Both sides are widened before
    // multiplying, so the product is not formed in int.
    if (font->AtlasRgba().size() !=
        static_cast<size_t>(font->AtlasWidth()) * static_cast<size_t>(font->AtlasHeight()) * 4)
        Violated("the atlas holds its width by its height of pixels");
}

}  // namespace fuzzing
