// The recognisers of a terminal's replies: each says yes (with the reply's
// length and what it says), no, or not yet on the bytes in hand, in the
// 7-bit and the 8-bit forms.
#include "console/replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace reply = console::reply;
using reply::Verdict;

constexpr Verdict YES = Verdict::yes;
constexpr Verdict NO = Verdict::no;
constexpr Verdict NOT_YET = Verdict::not_yet;

// Sets just the button and the position, so every other field keeps its MouseEvent default. The
// expected presses rest on those defaults, and the release row has to change kind itself.
console::MouseEvent press(int button, int x, int y) {
    console::MouseEvent e;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

struct Case {
    // The last two parameters have defaults so that a row expecting no or not yet can stop at its
    // verdict. A row expecting yes has to give say, or the has_value check in SayYesNoOrNotYet
    // fails it.
    Case(const char* name, reply::Recogniser recogniser, std::string bytes, Verdict verdict,
         std::optional<reply::Reply> say = std::nullopt, std::size_t after = 0)
        : name(name),
          recogniser(recogniser),
          bytes(std::move(bytes)),
          verdict(verdict),
          say(std::move(say)),
          after(after) {}
    // Not owned: the rows pass string literals, which outlive the copies of a Case that the table
    // and GoogleTest make.
    const char* name;
    reply::Recogniser recogniser;
    // Built from a plain string literal, so it would end at the first NUL byte; a row that needs a
    // NUL must pass a std::string with an explicit length.
    std::string bytes;
    Verdict verdict;
    std::optional<reply::Reply> say;  // on yes
    std::size_t after;                // bytes after the reply
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failure
// shows the row's name instead of the object's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Recognisers : public testing::TestWithParam<Case> {};

TEST_P(Recognisers, SayYesNoOrNotYet) {
    const Case& c = GetParam();
    std::size_t length = 0;
    reply::Reply said;
    // The verdict is settled first and ends the test if it is wrong, because length and said are
    // checked for a yes alone. After no or not yet, nothing is asked of what the recogniser left
    // in them.
    ASSERT_EQ(c.recogniser(c.bytes, length, said), c.verdict);
    if (c.verdict != YES) return;
    // Bytes behind the reply must not be counted. The row da1_then_a_key holds 8 bytes with after
    // = 1, so the length has to be 7, which leaves the z for whoever reads next.
    EXPECT_EQ(length, c.bytes.size() - c.after);
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(c.say.has_value());
    EXPECT_EQ(said, *c.say);
}

class WholeReplies : public testing::TestWithParam<Case> {};

// However a reply is split, what came of it so far may still become it.
TEST_P(WholeReplies, WaitForTheirRest) {
    const Case& c = GetParam();
    // Tries each proper prefix, starting with the empty one, so no bytes at all must also give not
    // yet. For the 8 bytes of da1, n runs from 0 to 7. The bound is unsigned: an after larger than
    // the row's bytes would wrap round to a huge count. A failing prefix does not stop the loop,
    // so one run shows all the bad split points.
    for (std::size_t n = 0; n < c.bytes.size() - c.after; ++n) {
        // Declared inside the loop so that each prefix starts from fresh outputs and nothing
        // carries over from a shorter one.
        std::size_t length = 0;
        reply::Reply said;
        EXPECT_EQ(c.recogniser(c.bytes.substr(0, n), length, said), NOT_YET) << n << " bytes";
    }
}

// The expected list for da1_not_numbers, where 6:2 is no plain number: the reply is still
// recognised but carries no attributes. It must stay above CASES, which copies it while being
// initialised, in order of definition.
const std::vector<int> NONE;

// Some 8-bit rows split their literal after the introducer because a hex escape swallows all hex
// digits that follow: "\x9b6" would be one escape, too big for a char, while "\x9b?" ends by
// itself. In the capability rows, a name without = expects nullopt, whereas a value that is bad
// hex, such as 3g, expects an empty string; the two must stay distinct.
const std::vector<Case> CASES = {
    // Device attributes: CSI ? class ; attributes c
    Case{"da1", reply::device_attributes, "\x1b[?62;4c", YES, reply::DeviceAttributes{{62, 4}}},
    Case{"da1_8bit", reply::device_attributes, "\x9b?64;1;4c", YES,
         reply::DeviceAttributes{{64, 1, 4}}},
    Case{"da1_then_a_key", reply::device_attributes, "\x1b[?1;2cz", YES,
         reply::DeviceAttributes{{1, 2}}, 1},
    Case{"da1_not_numbers", reply::device_attributes, "\x1b[?6:2c", YES,
         reply::DeviceAttributes{NONE}},
    Case{"da1_unfinished", reply::device_attributes, "\x1b[?62;4", NOT_YET},
    Case{"da1_without_marker", reply::device_attributes, "\x1b[62c", NO},
    Case{"da1_other_final", reply::device_attributes, "\x1b[?62u", NO},
    Case{"da1_broken_off", reply::device_attributes, "\x1b[?62\x1b[c", NO},
    Case{"da1_text", reply::device_attributes, "c", NO},
    // Cell size: CSI 6 ; height ; width t
    Case{"cell_size", reply::cell_size, "\x1b[6;16;8t", YES, reply::CellSize{16, 8}},
    Case{"cell_size_8bit", reply::cell_size,
         "\x9b"
         "6;20;10t",
         YES, reply::CellSize{20, 10}},
    Case{"text_area_is_no_cell", reply::cell_size, "\x1b[8;24;80t", NO},
    Case{"cell_size_two_numbers", reply::cell_size, "\x1b[6;16t", NO},
    Case{"cell_size_private", reply::cell_size, "\x1b[?6;16;8t", NO},
    Case{"cell_size_unfinished", reply::cell_size, "\x1b[6;1", NOT_YET},
    // XTSMGRAPHICS: CSI ? item ; status ; values S
    Case{"sixel_geometry", reply::graphics, "\x1b[?2;0;1000;800S", YES,
         reply::Graphics{2, 0, {1000, 800}}},
    Case{"sixel_geometry_error", reply::graphics, "\x1b[?2;3;0S", YES, reply::Graphics{2, 3, {0}}},
    Case{"graphics_item_alone", reply::graphics, "\x1b[?2S", NO},
    // The kitty keyboard protocol's flags: CSI ? flags u
    Case{"key_flags", reply::key_flags, "\x1b[?15u", YES, reply::KeyFlags{15}},
    Case{"key_flags_8bit", reply::key_flags, "\x9b?0u", YES, reply::KeyFlags{0}},
    Case{"key_flags_none_given", reply::key_flags, "\x1b[?u", NO},
    Case{"key_report_is_no_flags", reply::key_flags, "\x1b[97;5u", NO},
    // SGR mouse: CSI < button ; x ; y M or m, any other shape dropped
    Case{"mouse_press", reply::sgr_mouse, "\x1b[<0;10;5M", YES, reply::SgrMouse{press(0, 10, 5)}},
    Case{"mouse_release_8bit", reply::sgr_mouse, "\x9b<2;7;9m", YES, reply::SgrMouse{[] {
             // Starts from a press and changes the kind, since the final m instead of M is what
             // marks a release. The lambda is called on the spot, as the row needs a single
             // expression.
             auto e = press(2, 7, 9);
             e.kind = console::MouseEvent::Kind::release;
             return e;
         }()}},
    Case{"mouse_two_numbers", reply::sgr_mouse, "\x1b[<0;1M", YES, reply::SgrMouse{std::nullopt}},
    Case{"mouse_other_final", reply::sgr_mouse, "\x1b[<0;1;2X", YES, reply::SgrMouse{std::nullopt}},
    Case{"mouse_unfinished", reply::sgr_mouse, "\x1b[<0;10", NOT_YET},
    Case{"x10_is_no_sgr", reply::sgr_mouse, "\x1b[M !!", NO},
    // XTGETTCAP: DCS 1 + r name=value ST, in hex
    Case{"capability", reply::capabilities, "\x1bP1+r5463\x1b\\", YES,
         reply::Capabilities{true, {{"Tc", std::nullopt}}}},
    Case{"capability_with_value", reply::capabilities, "\x1bP1+r636f6c6f7273=323536\x1b\\", YES,
         reply::Capabilities{true, {{"colors", "256"}}}},
    Case{"capability_bad_hex", reply::capabilities, "\x1bP1+r636f6c6f7273=3g\x1b\\", YES,
         reply::Capabilities{true, {{"colors", ""}}}},
    Case{"capability_unknown", reply::capabilities, "\x1bP0+r5463\x1b\\", YES,
         reply::Capabilities{false, {{"Tc", std::nullopt}}}},
    Case{"capability_8bit", reply::capabilities,
         "\x90"
         "1+r524742\x9c",
         YES, reply::Capabilities{true, {{"RGB", std::nullopt}}}},
    Case{"capability_7bit_st_in_8bit", reply::capabilities,
         "\x90"
         "1+r5463\x1b\\",
         YES, reply::Capabilities{true, {{"Tc", std::nullopt}}}},
    Case{"capability_before_st", reply::capabilities, "\x1bP1+r5463\x1b", NOT_YET},
    Case{"capability_broken_off", reply::capabilities, "\x1bP1+r54\x1b[A", NO},
    Case{"status_is_no_capability", reply::capabilities, "\x1bP1$rm\x1b\\", NO},
    // DECRQSS: DCS 1 $ r setting ST
    Case{"status", reply::status_string, "\x1bP1$r0;38:2::1:2:3m\x1b\\", YES,
         reply::StatusString{true, "0;38:2::1:2:3m"}},
    Case{"status_refused", reply::status_string, "\x1bP0$r\x1b\\", YES,
         reply::StatusString{false, ""}},
    Case{"status_8bit", reply::status_string,
         "\x90"
         "1$r0m\x9c",
         YES, reply::StatusString{true, "0m"}},
    // XTVERSION: DCS > | text ST
    Case{"version", reply::version, "\x1bP>|XTerm(390)\x1b\\", YES, reply::Version{"XTerm(390)"}},
    Case{"version_8bit", reply::version, "\x90>|kitty(0.35.2)\x9c", YES,
         reply::Version{"kitty(0.35.2)"}},
    // In a 7-bit string 0x9C is text: here the second byte of U+011C.
    Case{"version_utf8_text", reply::version, "\x1bP>|\xc4\x9c\x1b\\", YES,
         reply::Version{"\xc4\x9c"}},
    Case{"version_unfinished", reply::version, "\x1bP>|WezTerm", NOT_YET},
    Case{"capability_is_no_version", reply::version, "\x1bP1+r5463\x1b\\", NO},
    // Kitty's graphics: APC G keys ; message ST
    Case{"kitty_ok", reply::kitty_graphics, "\x1b_Gi=31;OK\x1b\\", YES,
         reply::KittyGraphics{{"i=31"}, "OK"}},
    Case{"kitty_error_8bit", reply::kitty_graphics, "\x9fGi=31,p=2;ENOENT:no\x9c", YES,
         reply::KittyGraphics{{"i=31", "p=2"}, "ENOENT:no"}},
    Case{"kitty_without_message", reply::kitty_graphics, "\x1b_Gi=31\x1b\\", NO},
    Case{"kitty_unfinished", reply::kitty_graphics, "\x1b_Gi=3", NOT_YET},
    Case{"osc_is_no_kitty", reply::kitty_graphics, "\x1b]11;rgb:0/0/0\a", NO},
    // All in turn
    Case{"any_da1", reply::recognise, "\x1b[?62c", YES, reply::DeviceAttributes{{62}}},
    Case{"any_version", reply::recognise, "\x1bP>|foot(1.16)\x1b\\", YES,
         reply::Version{"foot(1.16)"}},
    Case{"any_cursor_report", reply::recognise, "\x1b[12;1R", NO},
    Case{"any_osc", reply::recognise, "\x1b]11;rgb:0/0/0\a", NO},
    Case{"any_unfinished_csi", reply::recognise, "\x1b[", NOT_YET},
    Case{"any_lone_esc", reply::recognise, "\x1b", NOT_YET},
    Case{"any_key", reply::recognise, "a", NO},
};

std::vector<Case> yes_cases() {
    std::vector<Case> out;
    // Rows with another verdict are left out because the prefix rule does not hold for them: the
    // start of a refused row may already be refused, as with the text c, and an unfinished row has
    // no whole reply to cut.
    for (const Case& c : CASES)
        if (c.verdict == YES) out.push_back(c);
    return out;
}

// Supplies the last part of the test's name, as in Replies/Recognisers.SayYesNoOrNotYet/da1.
// GoogleTest requires these names to be unique within a suite and made of letters, digits and
// underscores, so each new row needs such a name.
std::string case_name(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Replies, Recognisers, testing::ValuesIn(CASES), case_name);
// Draws on the same table, so a new row with the verdict yes is also tested at every split without
// further work.
INSTANTIATE_TEST_SUITE_P(Replies, WholeReplies, testing::ValuesIn(yes_cases()), case_name);

TEST(Whole, IsOneReplyAndNothingElse) {
    // The extra parentheses keep the macro from taking the comma inside the braces as a separator
    // between its arguments.
    EXPECT_EQ(reply::whole("\x1b[?62;4c"), (reply::Reply{reply::DeviceAttributes{{62, 4}}}));
    // A recogniser would accept this with a length of 8 out of 9 bytes; whole has to refuse it for
    // the z left over.
    EXPECT_EQ(reply::whole("\x1b[?62;4cz"), std::nullopt);
    EXPECT_EQ(reply::whole("\x1b[?62;4"), std::nullopt);
    // A complete and valid reply, but of another kind than the recogniser passed in, so the result
    // is still empty.
    EXPECT_EQ(reply::whole("\x1b_Gi=31;OK\x1b\\", reply::device_attributes), std::nullopt);
    EXPECT_EQ(reply::whole("\x1b[<0;1;1M", reply::sgr_mouse),
              (reply::Reply{reply::SgrMouse{press(0, 1, 1)}}));
}

}  // namespace
