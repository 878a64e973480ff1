/*
 * Checks the conversions between code page 437 bytes and Unicode in both directions. A table of
 * glyphs pins the byte's code point and its UTF-8 text together, a loop proves that the upper half
 * survives the way there and back, and a last test covers typed characters that have no byte.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

using console::cp437_to_unicode;
using console::cp437_to_utf8;
using console::unicode_to_cp437;

struct GlyphCase {
    uint8_t byte;
    char32_t unicode;
    const char* utf8;
};

// A glyph prints as its byte, as the tables of the code page are read.
void PrintTo(const GlyphCase& c, std::ostream* os) {
    // "0x", two digits and the terminator need five bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned{c.byte});
    *os << hex;
}

class Cp437Glyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyphs, ShowsThePcGlyph) {
    EXPECT_EQ(cp437_to_unicode(GetParam().byte), GetParam().unicode);
    EXPECT_EQ(cp437_to_utf8(GetParam().byte), GetParam().utf8);
}

// The characters the screens are drawn with.
INSTANTIATE_TEST_SUITE_P(ScreenCharacters, Cp437Glyphs,
                         testing::Values(GlyphCase{0x41, U'A', "A"}, GlyphCase{0xB0, U'░', "░"},
                                         GlyphCase{0xB1, U'▒', "▒"}, GlyphCase{0xB2, U'▓', "▓"},
                                         GlyphCase{0xB3, U'│', "│"}, GlyphCase{0xBF, U'┐', "┐"},
                                         GlyphCase{0xC0, U'└', "└"}, GlyphCase{0xC4, U'─', "─"},
                                         GlyphCase{0xCD, U'═', "═"}, GlyphCase{0xD9, U'┘', "┘"},
                                         GlyphCase{0xDA, U'┌', "┌"}, GlyphCase{0xDB, U'█', "█"},
                                         GlyphCase{0xDC, U'▄', "▄"}, GlyphCase{0xDD, U'▌', "▌"},
                                         GlyphCase{0xDE, U'▐', "▐"}, GlyphCase{0xDF, U'▀', "▀"},
                                         GlyphCase{0xFA, U'·', "·"}, GlyphCase{0x82, U'é', "é"},
                                         GlyphCase{0x00, U' ', " "}, GlyphCase{0x01, U'☺', "☺"}));

// The low half is left out because it is not one-to-one: 0x00 shows as a space, just as 0x20 does.
TEST(Cp437, EveryHighByteRoundTrips) {
    // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        auto back = unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(b)));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
}

// The euro sign is not in the code page. Tab and 0x7F are refused as control characters, so a
// caller must be ready for an empty result.
TEST(Cp437, TypedCharactersMapOrAreRefused) {
    EXPECT_EQ(unicode_to_cp437(U'a'), 'a');
    EXPECT_EQ(unicode_to_cp437(U'ä'), 0x84);
    EXPECT_EQ(unicode_to_cp437(U'€'), std::nullopt);
    EXPECT_EQ(unicode_to_cp437(U'\t'), std::nullopt);
    EXPECT_EQ(unicode_to_cp437(0x7F), std::nullopt);
}
