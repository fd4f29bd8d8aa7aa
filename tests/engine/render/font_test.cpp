/*
 * Checks rich text parsing, text measuring, glyph placement and font loading. Parsing is tested on
 * its own; the measuring and placement tests share one loaded font and a null backend, created
 * once for the suite. Text enters a UiDrawList as six vertices per drawn glyph, so vertex counts
 * and positions tell what was drawn and where. Rects have their origin at the bottom left, with y
 * going up.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/font.h"

namespace engine {
namespace {

// Adjacent literals are joined here, so VV_SOURCE_DIR has to be defined as a string literal.
const char* kFontPath = VV_SOURCE_DIR "/assets/fonts/DejaVuSans.ttf";

TEST(FontRichText, TagsSplitTextIntoStyledSpans) {
    TextStyle style;
    style.size = 30.0f;
    style.color = {1, 1, 1, 0.5f};
    // A tag's colour is combined with the style's alpha of 0.5. Six digits keep 0.5; the
    // eight-digit 00ff0080 has alpha 128/255 = 0.502, which times 0.5 gives 0.251, near enough to
    // 0.25.
    const glm::vec4 white = style.color, red{1, 0, 0, 0.5f}, green{0, 1, 0, 0.25f};
    struct Case {
        std::string text;
        std::vector<TextSpan> spans;
    };
    // Valid tags vanish and may nest, and no empty spans are left around them. A tag that is
    // unknown, has a bad value or closes nothing stays in the text as written, without splitting
    // the span. A tag left open holds to the end.
    const std::vector<Case> cases = {
        {"plain words", {{"plain words", white, 30, false}}},
        {"a<color=#ff0000>b</color>c", {{"a", white, 30, false}, {"b", red, 30, false}, {"c", white, 30, false}}},
        {"<color=#00ff0080>g</color>", {{"g", green, 30, false}}},
        {"x<size=12>small</size>", {{"x", white, 30, false}, {"small", white, 12, false}}},
        {"<b>bold</b> thin", {{"bold", white, 30, true}, {" thin", white, 30, false}}},
        {"<b><color=#ff0000><size=40>all</size></color></b>", {{"all", red, 40, true}}},
        {"<i>odd</i> <color=red>", {{"<i>odd</i> <color=red>", white, 30, false}}},
        {"</b>a < b <size=-3>", {{"</b>a < b <size=-3>", white, 30, false}}},
        {"open <b>never closed", {{"open ", white, 30, false}, {"never closed", white, 30, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TextSpan> spans = ParseRichText(c.text, style);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text);
            EXPECT_EQ(spans[i].size, c.spans[i].size);
            EXPECT_EQ(spans[i].bold, c.spans[i].bold);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(spans[i].color[k], c.spans[i].color[k], 1e-3f);
        }
    }
    style.richText = false;
    auto literal = ParseRichText("<b>as is</b>", style);
    ASSERT_EQ(literal.size(), 1u);
    EXPECT_EQ(literal[0].text, "<b>as is</b>");
}

// A failed load leaves the shared font null and the suite still runs, so a test has to check the
// pointer before using it.
class FontTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        backend = MakeNullRenderBackend().release();
        font = Font::Load(kFontPath).release();
        if (font) font->CreateTexture(*backend);
    }
    static void TearDownTestSuite() {
        // The font goes first, as its texture was created in the backend.
        delete font;
        delete backend;
    }

    // Starts inside out, so the first vertex sets both corners; an empty list leaves min above
    // max.
    struct Box { glm::vec2 min{1e9f}, max{-1e9f}; };
    static Box Bounds(const UiDrawList& list) {
        Box b;
        for (const UiVertex& v : list.vertices) {
            b.min = glm::min(b.min, v.position);
            b.max = glm::max(b.max, v.position);
        }
        return b;
    }

    static Font* font;
    static RenderBackend* backend;
};
Font* FontTest::font = nullptr;
RenderBackend* FontTest::backend = nullptr;

TEST_F(FontTest, MeasuredSizeGrowsWithTextAndFontSize) {
    ASSERT_NE(font, nullptr);
    TextStyle style;
    const glm::vec2 short_ = font->Measure("Vacuum", style);
    const glm::vec2 long_ = font->Measure("Vacuum Valley", style);
    EXPECT_GT(short_.x, 0.0f);
    EXPECT_GT(long_.x, short_.x + 50.0f);
    EXPECT_EQ(long_.y, short_.y);
    // Holds if the style's default size is 32, with 2 pixels of slack.
    EXPECT_NEAR(font->Measure("<size=64>Valley</size>", style).x,
                2.0f * font->Measure("Valley", style).x, 2.0f);
    EXPECT_GT(font->Measure("<b>Valley</b>", style).x, font->Measure("Valley", style).x);
    EXPECT_NEAR(font->Measure("one\ntwo", style).y, 2.0f * short_.y, 0.01f);
    // Unknown tags take room as the literal text they print.
    EXPECT_GT(font->Measure("<i>x</i>", style).x, font->Measure("x", style).x * 3.0f);

    style.wrap = true;
    // The width limit of 200 goes with wrap being on; the text must break into at least three
    // lines, none wider than that.
    const glm::vec2 wrapped = font->Measure("Vacuum Valley is a pleasant place", style, 200.0f);
    EXPECT_LE(wrapped.x, 200.0f);
    EXPECT_GE(wrapped.y, 3.0f * short_.y);
}

TEST_F(FontTest, TextIsPlacedInsideItsRectByAlignment) {
    ASSERT_NE(font, nullptr);
    const UiRect rect{100, 50, 400, 120};
    struct Case { TextAlign align; TextVerticalAlign vertical; };
    const Case cases[] = {{TextAlign::Left, TextVerticalAlign::Top},
                          {TextAlign::Center, TextVerticalAlign::Middle},
                          {TextAlign::Right, TextVerticalAlign::Bottom}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        TextStyle style;
        style.align = c.align;
        style.verticalAlign = c.vertical;
        UiDrawList list;
        font->AppendText(list, "Hello", rect, style);
        // Five letters, each a quad of two triangles.
        ASSERT_EQ(list.vertices.size(), 5u * 6u);
        ASSERT_EQ(list.batches.size(), 1u);
        EXPECT_TRUE(list.batches[0].texture);
        EXPECT_EQ(list.batches[0].texture, font->Texture());
        Box b = Bounds(list);
        EXPECT_GE(b.min.x, rect.x);
        EXPECT_LE(b.max.x, rect.x + rect.width);
        EXPECT_GE(b.min.y, rect.y - 1.0f);
        EXPECT_LE(b.max.y, rect.y + rect.height + 1.0f);
        // Empty space between the letters and each rect edge. Alignment shows as a small gap on
        // the chosen side, or as nearly equal gaps on both when centred.
        const float left = b.min.x - rect.x, right = rect.x + rect.width - b.max.x;
        const float bottom = b.min.y - rect.y, top = rect.y + rect.height - b.max.y;
        if (c.align == TextAlign::Left) { EXPECT_LT(left, 6.0f); }
        if (c.align == TextAlign::Center) { EXPECT_NEAR(left, right, 6.0f); }
        if (c.align == TextAlign::Right) { EXPECT_LT(right, 6.0f); }
        if (c.vertical == TextVerticalAlign::Top) { EXPECT_LT(top, 10.0f); }
        if (c.vertical == TextVerticalAlign::Middle) { EXPECT_NEAR(top, bottom, 8.0f); }
        if (c.vertical == TextVerticalAlign::Bottom) { EXPECT_LT(bottom, 12.0f); }
        for (const UiVertex& v : list.vertices) {
            ASSERT_GE(v.uv.x, 0.0f);
            ASSERT_LE(v.uv.y, 1.0f);
        }
    }
}

TEST_F(FontTest, RichSpansColourAndDoubleDrawTheirGlyphs) {
    ASSERT_NE(font, nullptr);
    UiDrawList list;
    list.AddQuad({0, 0, 10, 10}, glm::vec4(0.2f));  // earlier UI keeps its place in the order
    TextStyle style;
    // The escapes are UTF-8 for é, € and an emoji. Vertices then run: 0-5 the quad, 6-11 a, 12-23
    // the two copies of b, 24-41 the last three glyphs.
    font->AppendText(list, "a <b><color=#ff0000>b</color></b>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0, 0, 500, 60}, style);
    // a, bold b twice, é, € and the emoji drawn as '?'; the space draws nothing.
    ASSERT_EQ(list.vertices.size(), 6u + 6u * 6u);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[1].vertexCount, 36u);
    EXPECT_EQ(list.vertices[6].color, glm::vec4(1.0f));
    for (int i = 12; i < 24; ++i) EXPECT_EQ(list.vertices[static_cast<size_t>(i)].color, glm::vec4(1, 0, 0, 1));
    EXPECT_GT(list.vertices[18].position.x, list.vertices[12].position.x);  // the bold copy is offset
}

TEST(FontLoad, MissingOrBrokenFontLogsOneError) {
    const std::string broken = testing::TempDir() + "/vv_not_a_font.ttf";
    FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("this is not a font", f);
    std::fclose(f);
    for (const std::string& path : {std::string("/nonexistent/font.ttf"), broken}) {
        // A fresh capture per path, so the count of one covers this load alone; the message must
        // name the path.
        LogCapture log;
        EXPECT_EQ(Font::Load(path), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error, path), 1);
    }
}

}  // namespace
}  // namespace engine
