// UTF-8 decoding, glyph rasterising, measuring, wrapping and wrapped labels, on the real
// DejaVu Sans font.

#include <gtest/gtest.h>

#include "platform/ui/box_container.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/glyph_warmup.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/text_layout.hpp"
#include "platform/ui/utf8.hpp"
#include "tests/platform_ui/ui_test_support.hpp"

namespace mb {
namespace {

// Text asked for ahead is made a budget of new glyphs at a time; glyphs asked for twice or
// made already cost nothing, and a glyph made ahead is the one text then finds.
TEST(GlyphWarmup, MakesTheGlyphsAskedForABudgetAtATime) {
    Font font;
    ASSERT_TRUE(font.loaded()) << font.error();
    font.glyph(U'a', 20);
    GlyphWarmup warmup;
    warmup.add("abcdefghij", 20);  // nine new: 'a' is made
    warmup.add("jihgf \xE2\x98\x85", 20);
    warmup.add("ab", 31);  // another size: new glyphs
    // Counted after the calls to add(), which get no font and so can only queue. That leaves 9 + 2
    // + 2 = 13 glyphs to make, which steps of 5 take as 5, 5 and 3.
    const std::size_t before = font.glyph_count();
    EXPECT_EQ(warmup.step(font, 5), 5);
    EXPECT_EQ(font.glyph_count(), before + 5);
    EXPECT_TRUE(warmup.pending());
    EXPECT_EQ(warmup.step(font, 5), 5);
    EXPECT_EQ(warmup.step(font, 5), 3);
    EXPECT_FALSE(warmup.pending());
    EXPECT_EQ(font.glyph_count(), before + 13);  // b..j, space, star at 20; a, b at 31
    EXPECT_TRUE(font.has_glyph(U'\u2605', 20));
    EXPECT_TRUE(font.has_glyph(U'b', 31));
    EXPECT_FALSE(font.has_glyph(U'c', 31));
    const std::size_t made = font.glyph_count();
    // The glyphs j, a and b at size 20 are all there, 'a' from before the warm-up, so measuring
    // must add nothing.
    EXPECT_GT(font.measure("jab", 20), 0.0f);
    EXPECT_EQ(font.glyph_count(), made);
}

TEST(Utf8, DecodesWholeCodePointsAndReplacesBrokenBytes) {
    struct Case {
        const char* text;
        std::u32string decoded;
    };
    // In the broken cases each bad byte gives one U+FFFD of its own, and decoding goes on at the
    // next byte. C0 AF would be '/' spread over two bytes and ED A0 80 would be U+D800, so they
    // give two and three replacements.
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x98\x85 \xE2\x80\xA2 \xE2\x80\x94", U"\u2605 \u2022 \u2014"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xC3", U"a\uFFFD"},                    // cut short at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\x80z", U"\uFFFDz"},                    // stray continuation byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8_decode(c.text), c.decoded);
        EXPECT_EQ(utf8_length(c.text), c.decoded.size());
    }
    EXPECT_EQ(utf8_encode(U"\u00E9\u2605\U0001F600"), "\xC3\xA9\xE2\x98\x85\xF0\x9F\x98\x80");
    // Offsets are in bytes: 'a' is byte 0 and U+00E9 is bytes 1 and 2, so code point 2 starts at
    // byte 3. An index past the end gives the byte length, 4.
    EXPECT_EQ(utf8_offset("a\xC3\xA9z", 2), 3u);
    EXPECT_EQ(utf8_offset("a\xC3\xA9z", 9), 4u);
}

// Gives each test its own font, and so an atlas that no other test has filled.
class FontTest : public ::testing::Test {
  protected:
    Font font{kSystemFontPath};
};

TEST_F(FontTest, StarBulletAndDashHaveCoverage) {
    ASSERT_TRUE(font.loaded()) << font.error();
    for (char32_t cp : {U'\u2605', U'\u2022', U'\u2014', U'A'}) {
        const Glyph& glyph = font.glyph(cp, 24);
        ASSERT_GT(glyph.size.x, 0);
        ASSERT_GT(glyph.size.y, 0);
        EXPECT_GT(glyph.advance, 0);
        const Image& atlas = font.atlas_texture()->image();
        int covered = 0;
        for (int y = 0; y < glyph.size.y; ++y) {
            for (int x = 0; x < glyph.size.x; ++x) {
                // Adds 1 for each pixel whose alpha is above 0, looked up at the glyph's place in
                // the shared atlas.
                covered +=
                    atlas.pixel(glyph.atlas_position.x + x, glyph.atlas_position.y + y)[3] > 0;
            }
        }
        EXPECT_GT(covered, glyph.size.x * glyph.size.y / 10)
            << "code point " << static_cast<unsigned>(cp);
    }
    // A space takes up no atlas pixels but must still move the text on.
    EXPECT_EQ(font.glyph(U' ', 24).size, glm::ivec2(0));
    EXPECT_GT(font.glyph(U' ', 24).advance, 0);
}

TEST_F(FontTest, AtlasGrowsKeepingGlyphsAlreadyPlaced) {
    // The glyph and the image are copied, since the loop below makes the atlas grow and a
    // reference could then show the new state.
    const Glyph first = font.glyph(U'\u2605', 120);
    const Image before = font.atlas_texture()->image();
    const unsigned revision = font.atlas_texture()->revision();
    // 'A' to 'z' is 58 code points, counting the six signs between 'Z' and 'a', enough at size 120
    // to outgrow the first atlas.
    for (char32_t cp = U'A'; cp <= U'z'; ++cp) font.glyph(cp, 120);
    const Image& after = font.atlas_texture()->image();
    EXPECT_GT(after.width * after.height, before.width * before.height);
    EXPECT_GT(font.atlas_texture()->revision(), revision);
    for (int y = 0; y < first.size.y; ++y) {
        for (int x = 0; x < first.size.x; ++x) {
            // The old position is used in the new image, so growing must neither move a glyph nor
            // change its alpha.
            const glm::ivec2 p = first.atlas_position + glm::ivec2(x, y);
            ASSERT_EQ(after.pixel(p.x, p.y)[3], before.pixel(p.x, p.y)[3]);
        }
    }
}

TEST_F(FontTest, MissingFontStillMeasuresAndDrawsNothing) {
    Font missing("/nonexistent/font.ttf");
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(missing.error().empty());
    // Without a font a third letter still adds width, though nothing is drawn below.
    EXPECT_GT(missing.measure("abc", 16), missing.measure("ab", 16));
    DrawList list;
    emit_text_line(missing, "abc", 16, {0, 0}, glm::vec4(1), list);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(FontTest, MeasuringGrowsWithLength) {
    float previous = 0;
    std::string text;
    for (const char* piece : {"S", "c", "o", "r", "e", " ", "\xE2\x80\xA2", " ", "9"}) {
        // The bullet is added as a whole three-byte sequence, and a space at the end must add
        // width too.
        text += piece;
        const float width = font.measure(text, 16);
        EXPECT_GT(width, previous) << text;
        previous = width;
    }
    EXPECT_GT(font.measure("Score", 32), font.measure("Score", 16));
}

TEST_F(FontTest, WrappingKeepsLinesWithinTheWidth) {
    const std::string sentence = "Use one Quillory account across all games and keep your packs.";
    const float width = 120;
    const TextLayout layout = layout_text(font, sentence, 16, width);
    ASSERT_GT(layout.lines.size(), 2u);
    std::string joined;
    for (const TextLine& line : layout.lines) {
        EXPECT_LE(line.width, width) << line.text;
        EXPECT_FLOAT_EQ(line.width, font.measure(line.text, 16));
        // Lines are joined with one space, so the wrap must drop the space it breaks at and
        // nothing else.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, sentence);
    EXPECT_FLOAT_EQ(layout.size.y, layout.line_height * static_cast<float>(layout.lines.size()));
}

TEST_F(FontTest, LongWordsBreakAndNewlinesAlwaysBreak) {
    const TextLayout word = layout_text(font, "Supercalifragilistic", 16, 50);
    ASSERT_GT(word.lines.size(), 2u);
    std::string joined;
    for (const TextLine& line : word.lines) {
        EXPECT_LE(line.width, 50) << line.text;
        // Joined with nothing between, since a break inside a word drops no character and adds no
        // hyphen.
        joined += line.text;
    }
    EXPECT_EQ(joined, "Supercalifragilistic");

    // No width is passed, so only the newline breaks the text and the space in the first line does
    // not.
    const TextLayout lines = layout_text(font, "plate_1x2 x3\nRed", 16);
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[1].text, "Red");
    EXPECT_EQ(layout_text(font, "", 16).lines.size(), 1u);
}

TEST(LabelText, WrappedLabelGrowsTallerInANarrowColumn) {
    auto tree = test::make_tree({540, 960});
    auto column = tree->root().make_child<VBox>();
    // The column starts with a height of 0; its width of 200 decides the wrapping, and the labels'
    // heights follow from that.
    column->set_offsets(0, 0, 200, 0);
    auto wrapped =
        column->make_child<Label>("Difficulty changes how many hints appear in the brick tray.");
    wrapped->autowrap = true;
    auto single = column->make_child<Label>("One line");
    tree->layout();
    const float line = single->get_combined_minimum_size().y;
    // Without this check a line height of 0 would let both of the 3 * line checks pass.
    EXPECT_GT(line, 0);
    EXPECT_GE(wrapped->get_combined_minimum_size().y, 3 * line);
    EXPECT_GE(wrapped->get_global_rect().size.y, 3 * line);
    EXPECT_NEAR(
        single->get_global_rect().position.y,
        wrapped->get_global_rect().position.y + wrapped->get_global_rect().size.y + column->gap,
        1e-3);
    for (const TextLine& l : wrapped->text_layout().lines) EXPECT_LE(l.width, 200);

    // Drawn as atlas quads in the label's colour.
    wrapped->font_color = {0.72f, 0.82f, 0.92f, 1.0f};
    DrawList list;
    tree->draw(list);
    int quads = 0;
    for (const DrawCommand& cmd : list.commands) {
        // The tint picks out the wrapped label's quads, so those of the other label are not
        // counted.
        if (const auto* image = std::get_if<DrawImage>(&cmd);
            image && image->tint == wrapped->font_color) {
            EXPECT_EQ(image->texture, tree->font().atlas_texture());
            const Rect& box = wrapped->get_global_rect();
            EXPECT_GE(image->position.x, box.position.x - 1);
            EXPECT_GE(image->position.y, box.position.y - 1);
            EXPECT_LE(image->position.x + image->size.x, box.end().x + 1);
            EXPECT_LE(image->position.y + image->size.y, box.end().y + 1);
            ++quads;
        }
    }
    EXPECT_EQ(quads, 50);  // the sentence's letters and full stop, not its spaces
}

}  // namespace
}  // namespace mb
